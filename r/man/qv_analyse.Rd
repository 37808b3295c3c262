\name{qv_analyse}
\alias{qv_analyse}
\title{Analyse a data file or records}
\description{
Analyses one data file as the command line's \code{quorvane --tables} run
does and returns its tables as data frames.
}
\usage{
qv_analyse(file, model = "sdsm", correction = "BH", level = 0.05, criterion = "E",
           null_samples = 100, seed = 20091, roster = NULL, aliases = NULL,
           attributes = NULL, split_half = 0)
}
\arguments{
  \item{file}{the data file's path, or a data frame of records with the
    columns \code{informant}, \code{group} (any value that tells one
    informant's groups apart), \code{name} and optionally \code{class}: one
    row per member of a group, each value one word.}
  \item{model}{the null model of the pair test: \code{"sdsm"} (both margins)
    or \code{"fixedrow"} (hypergeometric).}
  \item{correction}{what decides a backbone tie: \code{"BH"}, \code{"holm"},
    \code{"none"} or \code{"dbh"} (the discrete Benjamini-Hochberg procedure;
    case does not matter).}
  \item{level}{the level of significance: 0.05, 0.025 or 0.01.}
  \item{criterion}{the legacy criterion, \code{"E"} or \code{"Z"}.}
  \item{null_samples}{randomised samples of the check against the margins
    (0 skips it).}
  \item{seed}{the seed of those samples.}
  \item{roster, aliases, attributes}{paths of a roster, aliases or attribute
    CSV file, or \code{NULL}.}
  \item{split_half}{split-half analyses to make (0: none).}
}
\value{
An object of class \code{"quorvane"}: a list of \code{persons}, \code{pairs},
\code{groups} and \code{classes} (data frames), \code{context} (with
attributes), \code{settings} (the call's settings and the version),
\code{summary} (the summary's sentences) and \code{tables} (any further
table of the run). Columns are as the program's tables document them; text
columns are character, \code{class}, \code{centrality} and
\code{network_centrality} factors, counts integer, statistics double, an
empty field \code{NA}. A data file that cannot be read, a bad roster or
memory the machine lacks give an error of class \code{"quorvane_error"}
with the program's message.
}
\examples{
x <- qv_analyse(system.file("extdata", "class3a.dat", package = "quorvane"),
                null_samples = 10)
x
str(x$persons)
records <- data.frame(informant = c("i1", "i1", "i1", "i2", "i2"),
                      group = c(1, 1, 2, 1, 1), name = c("Ann", "Bob", "Cy", "Ann", "Bob"))
qv_analyse(records, null_samples = 0)$pairs[, c("x", "y", "together")]
}
