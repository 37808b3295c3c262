\name{print.quorvane}
\alias{print.quorvane}
\alias{summary.quorvane}
\alias{print.summary.quorvane}
\alias{plot.quorvane}
\title{Show an analysis}
\description{
\code{print} shows the summary's sentences and the sizes of the tables;
\code{summary} adds the classes and the peer groups by size; \code{plot}
draws each peer group on a circle of its own with the backbone ties.
}
\usage{
\method{print}{quorvane}(x, ...)
\method{summary}{quorvane}(object, ...)
\method{print}{summary.quorvane}(x, ...)
\method{plot}{quorvane}(x, ...)
}
\arguments{
  \item{x, object}{an analysis of \code{\link{qv_analyse}} (or its summary).}
  \item{...}{passed on to \code{plot} (for \code{plot}); unused otherwise.}
}
\value{\code{x}, invisibly; \code{summary} an object of class \code{"summary.quorvane"}.}
\examples{
x <- qv_analyse(system.file("extdata", "class3a.dat", package = "quorvane"),
                null_samples = 10)
summary(x)
plot(x)
}
