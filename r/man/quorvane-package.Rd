\name{quorvane-package}
\alias{quorvane-package}
\alias{quorvane}
\docType{package}
\title{Peer groups from social-cognitive-map data}
\description{
The analysis of the quorvane program in R. Informants list the groups of
classmates who belong together, one group per line of a data file;
\code{\link{qv_analyse}} counts nominations and co-occurrences, tests each
pair, finds the peer groups and returns persons, pairs, groups and classes
as data frames. \code{\link{qv_compare}} compares two analyses,
\code{\link{qv_check}} lists what the reading of a data file takes
differently from what was probably meant, \code{\link{qv_study}} analyses
many files at once and \code{\link{qv_legacy}} writes the program's legacy
result files. Every figure is computed by the program's own C++ core,
compiled into this package, so a call computes what the command line does.
}
\seealso{\code{vignette("quorvane")}}
\keyword{package}
