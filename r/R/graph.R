# The analysis as a graph and a picture: the ties graph for igraph, a plot of
# the peer groups, and the map page.

as_igraph <- function(x, ...) UseMethod("as_igraph")

as_igraph.quorvane <- function(x, ...) {
  if (!requireNamespace("igraph", quietly = TRUE)) {
    stop("as_igraph needs the igraph package", call. = FALSE)
  }
  path <- tempfile(fileext = ".graphml")
  on.exit(unlink(path))
  writeBin(attr(x, "graphml"), path)
  igraph::read_graph(path, format = "graphml")
}

# Each peer group on a circle of its own, the groups in rows, the backbone
# ties as lines; persons in no group in the last row.
plot.quorvane <- function(x, ...) {
  persons <- x$persons[x$persons$nominations > 0, ]
  group <- persons$group
  group[is.na(group)] <- 0L
  groups <- sort(unique(group[group > 0]))
  cells <- c(groups, if (any(group == 0L)) 0L)
  columns <- max(1L, ceiling(sqrt(length(cells))))
  px <- numeric(nrow(persons))
  py <- numeric(nrow(persons))
  for (k in seq_along(cells)) {
    members <- which(group == cells[k])
    cx <- (k - 1L) %% columns
    cy <- -((k - 1L) %/% columns)
    angle <- 2 * pi * seq_along(members) / length(members)
    radius <- if (length(members) > 1L) 0.32 else 0
    px[members] <- cx + radius * cos(angle)
    py[members] <- cy + radius * sin(angle)
  }
  graphics::plot(px, py, type = "n", axes = FALSE, xlab = "", ylab = "", asp = 1, ...)
  ties <- x$pairs[x$pairs$backbone == 1L, c("x", "y")]
  from <- match(ties$x, persons$name)
  to <- match(ties$y, persons$name)
  keep <- !is.na(from) & !is.na(to)
  graphics::segments(px[from[keep]], py[from[keep]], px[to[keep]], py[to[keep]], col = "grey60")
  colours <- grDevices::hcl.colors(max(1L, length(groups)), "Dark 3")
  fill <- ifelse(group > 0L, colours[match(group, groups)], "white")
  graphics::points(px, py, pch = 21, bg = fill, cex = 2.2)
  graphics::text(px, py, persons$name, pos = 3, cex = 0.7)
  invisible(x)
}

qv_page <- function(x, file) {
  if (!inherits(x, "quorvane")) stop("x must be an analysis of qv_analyse", call. = FALSE)
  folder <- qv_scratch_folder()
  on.exit(unlink(folder, recursive = TRUE))
  qv_run(c("--html", "--no-matrices", "--quiet", "--no-sync", "--output-dir", folder,
           x$settings$options, x$settings$file), "the map page")
  page <- list.files(folder, pattern = "_MAP_.*\\.html$", full.names = TRUE)[1]
  if (!file.copy(page, file, overwrite = TRUE)) stop("cannot write ", file, call. = FALSE)
  invisible(file)
}
