\name{qv_study}
\alias{qv_study}
\title{Analyse many data files}
\description{
Analyses many data files at once (on the core's threads), as
\code{quorvane --tables --combined NAME} does, and returns the study
tables: every file's rows after the columns \code{file} and \code{class}.
}
\usage{
qv_study(files, name = "study", model = "sdsm", correction = "BH", level = 0.05,
         criterion = "E", null_samples = 100, seed = 20091, roster = NULL,
         aliases = NULL, attributes = NULL, split_half = 0, jobs = NULL)
}
\arguments{
  \item{files}{the data files; their base names must differ.}
  \item{name}{the study's name.}
  \item{model, correction, level, criterion, null_samples, seed, roster, aliases, attributes, split_half}{as for \code{\link{qv_analyse}}.}
  \item{jobs}{files analysed at once (\code{NULL}: the program's default).}
}
\value{A list of data frames by kind (\code{persons}, \code{pairs}, \code{groups}, ...).}
\examples{
folder <- system.file("extdata", package = "quorvane")
study <- qv_study(file.path(folder, c("class3a.dat", "class4b.dat")), null_samples = 0)
table(study$persons$file)
}
