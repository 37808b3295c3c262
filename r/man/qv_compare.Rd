\name{qv_compare}
\alias{qv_compare}
\alias{print.quorvane_comparison}
\title{Compare two analyses}
\description{
Compares two analyses on the persons named in both, as
\code{quorvane --compare} does: kappa over the pairs with its standard
error, the adjusted Rand index and the normalised mutual information of
the two partitions, the persons who moved and the matched groups.
}
\usage{
qv_compare(a, b, level = 0.05, criterion = "E", correction = "BH", aliases = NULL)
\method{print}{quorvane_comparison}(x, ...)
}
\arguments{
  \item{a, b}{analyses of \code{\link{qv_analyse}}, data files, the persons
    tables of earlier runs, or data frames of records.}
  \item{level, criterion, correction, aliases}{as for \code{\link{qv_analyse}};
    taken from \code{a} when it is an analysis and they are not given.}
  \item{x}{a comparison.}
  \item{...}{unused.}
}
\value{
An object of class \code{"quorvane_comparison"}: \code{common} (persons),
\code{cells} (a, b, c, d), \code{kappa}, \code{kappa_se}, \code{ari},
\code{nmi} (as the comparison's text gives them, \code{NA} where not
defined), \code{moved} and \code{moved_share}, \code{persons} (the
comparison table), \code{matched_groups} and \code{text} (its sentences).
}
\examples{
folder <- system.file("extdata", package = "quorvane")
qv_compare(file.path(folder, "class3a.dat"), file.path(folder, "class4b.dat"))
}
