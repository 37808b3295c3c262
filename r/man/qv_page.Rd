\name{qv_page}
\alias{qv_page}
\title{Write the map page}
\description{Writes the program's map page (HTML) of an analysis.}
\usage{qv_page(x, file)}
\arguments{
  \item{x}{an analysis of \code{\link{qv_analyse}}.}
  \item{file}{the page's path.}
}
\value{\code{file}, invisibly.}
\examples{
x <- qv_analyse(system.file("extdata", "class3a.dat", package = "quorvane"),
                null_samples = 10)
qv_page(x, file.path(tempdir(), "class3a.html"))
}
