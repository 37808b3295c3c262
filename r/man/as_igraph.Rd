\name{as_igraph}
\alias{as_igraph}
\alias{as_igraph.quorvane}
\title{The ties graph as an igraph graph}
\description{
The graph of the program's ties file: one vertex per person (the roster's
isolates included) with every attribute of the file, one directed edge per
ordered pair marked by a legacy test or in the backbone, each with
\code{backbone} telling the backbone's ties.
}
\usage{
as_igraph(x, ...)
\method{as_igraph}{quorvane}(x, ...)
}
\arguments{
  \item{x}{an analysis of \code{\link{qv_analyse}}.}
  \item{...}{unused.}
}
\value{An \code{igraph} graph; needs the igraph package.}
\examples{
if (requireNamespace("igraph", quietly = TRUE)) {
  x <- qv_analyse(system.file("extdata", "class3a.dat", package = "quorvane"),
                  null_samples = 0)
  g <- as_igraph(x)
  igraph::subgraph.edges(g, igraph::E(g)[igraph::E(g)$backbone], delete.vertices = FALSE)
}
}
