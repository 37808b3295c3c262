\name{qv_legacy}
\alias{qv_legacy}
\title{Write the legacy result files}
\description{
Writes the program's legacy result files beside the data file (the report,
the kappa pair files, the significance map and the matrices), byte for
byte as the program writes them.
}
\usage{qv_legacy(file, level = 0.05, criterion = "E", statistics = TRUE, matrices = TRUE)}
\arguments{
  \item{file}{the data file.}
  \item{level, criterion}{as for \code{\link{qv_analyse}}.}
  \item{statistics}{\code{FALSE} for a run without statistics.}
  \item{matrices}{\code{FALSE} for no co-occurrence matrices.}
}
\value{The paths of the result files of the data file's base name, invisibly.}
\examples{
data <- file.path(tempdir(), "class4b.dat")
file.copy(system.file("extdata", "class4b.dat", package = "quorvane"), data)
basename(qv_legacy(data))
}
