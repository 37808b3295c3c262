\name{qv_check}
\alias{qv_check}
\title{Check a data file}
\description{
Lists everything the reading of a data file takes differently from what was
probably meant, as \code{quorvane --check --all} does.
}
\usage{qv_check(file, roster = NULL, aliases = NULL)}
\arguments{
  \item{file}{a data file, or a data frame of records (see \code{\link{qv_analyse}}).}
  \item{roster, aliases}{paths of a roster or aliases CSV file, or \code{NULL}.}
}
\value{
A data frame with one row per finding: \code{file}, \code{line}
(\code{NA} for a finding of the whole file), \code{finding} and \code{name}.
}
\examples{
qv_check(system.file("extdata", "class3a.dat", package = "quorvane"))
}
