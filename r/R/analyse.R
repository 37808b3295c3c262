# qv_analyse: one data file (or records already in R) analysed as the
# command line's `--tables` run does, returned as data frames.

qv_settings_arguments <- function(model, correction, level, criterion, null_samples, seed,
                                  roster, aliases, attributes, split_half) {
  c("--model", qv_scalar_text(model, "model"),
    "--correction", tolower(qv_scalar_text(correction, "correction")),
    "--level", qv_level_code(level),
    "--criterion", qv_scalar_text(criterion, "criterion"),
    "--null-samples", qv_whole_text(null_samples, "null_samples"),
    "--seed", qv_whole_text(seed, "seed"),
    if (split_half > 0) c("--split-half", qv_whole_text(split_half, "split_half")),
    qv_file_option("--roster", roster),
    qv_file_option("--aliases", aliases),
    qv_file_option("--attributes", attributes))
}

# Records of a data frame as a data file: each class's header, each
# informant's line, then one group line per group, in the order of the rows.
qv_records_file <- function(records, folder) {
  needed <- c("informant", "group", "name")
  missing <- setdiff(needed, names(records))
  if (length(missing)) {
    stop("the records lack the column(s) ", paste(missing, collapse = ", "), call. = FALSE)
  }
  text <- function(column) as.character(records[[column]])
  informant <- text("informant")
  group <- text("group")
  name <- text("name")
  class <- if ("class" %in% names(records)) text("class") else rep(NA_character_, nrow(records))
  words <- c(informant, name, class[!is.na(class)])
  bad <- words[is.na(words) | !nzchar(words) | grepl("[[:space:]]", words) | startsWith(words, "#")]
  if (anyNA(informant) || anyNA(name) || anyNA(group)) {
    stop("informant, group and name may not be missing", call. = FALSE)
  }
  if (length(bad)) {
    stop("a name, informant or class must be one word that does not start with #: ",
         encodeString(bad[1], quote = "\""), call. = FALSE)
  }
  key <- paste(class, informant, group, sep = "\r")
  lines <- character(0)
  last_class <- NA_character_
  last_informant <- NA_character_
  for (k in unique(key)) {
    rows <- which(key == k)
    first <- rows[1]
    if (!identical(class[first], last_class) && !is.na(class[first])) {
      lines <- c(lines, paste("T", class[first]))
      last_informant <- NA_character_
    }
    last_class <- class[first]
    if (!identical(informant[first], last_informant)) {
      lines <- c(lines, paste("I", informant[first]))
      last_informant <- informant[first]
    }
    lines <- c(lines, paste(c("G", name[rows]), collapse = " "))
  }
  path <- file.path(folder, "records.dat")
  connection <- file(path, open = "wb")
  on.exit(close(connection))
  writeBin(charToRaw(enc2utf8(paste0(paste(lines, collapse = "\r\n"), "\r\n"))), connection)
  path
}

qv_data_file <- function(file) {
  if (is.data.frame(file)) return(qv_records_file(file, qv_scratch_folder()))
  if (!is.character(file) || length(file) != 1L) {
    stop("file must name one data file or be a data frame of records", call. = FALSE)
  }
  path.expand(file)
}

# The classes of an analysis: each class's persons and peer groups.
qv_classes <- function(persons) {
  if (!("class" %in% names(persons)) || !("group" %in% names(persons))) return(NULL)
  class <- as.character(persons$class)
  class[is.na(class)] <- ""
  named <- persons$nominations > 0
  split_by <- factor(class, levels = sort(unique(class), method = "radix"))
  rows <- lapply(split(seq_len(nrow(persons)), split_by), function(k) {
    grouped <- persons$group[k][!is.na(persons$group[k]) & persons$group[k] > 0]
    data.frame(persons = sum(named[k]), peer_groups = length(unique(grouped)),
               persons_in_groups = length(grouped))
  })
  classes <- do.call(rbind, rows)
  labels <- levels(split_by)
  labels[labels == ""] <- NA
  cbind(data.frame(class = factor(labels, levels = labels[!is.na(labels)])), classes,
        row.names = NULL)
}

qv_analyse <- function(file, model = "sdsm", correction = "BH", level = 0.05, criterion = "E",
                       null_samples = 100, seed = 20091, roster = NULL, aliases = NULL,
                       attributes = NULL, split_half = 0) {
  data_file <- qv_data_file(file)
  folder <- qv_scratch_folder()
  on.exit(unlink(folder, recursive = TRUE))
  options <- qv_settings_arguments(model, correction, level, criterion, null_samples, seed,
                                   roster, aliases, attributes, split_half)
  qv_run(c("--tables", "--no-matrices", "--quiet", "--no-sync", "--output-dir", folder,
           options, data_file), "the analysis")
  tables <- qv_tables_in(folder)
  summary_file <- list.files(folder, pattern = "_SUMMARY_.*\\.txt$", full.names = TRUE)
  graph_file <- list.files(folder, pattern = "_TIES_.*\\.graphml$", full.names = TRUE)
  result <- list(
    persons = tables$persons,
    pairs = tables$pairs,
    groups = tables$groups,
    classes = qv_classes(tables$persons),
    context = tables$context,
    settings = list(file = data_file, model = model, correction = correction, level = level,
                    criterion = criterion, null_samples = null_samples, seed = seed,
                    roster = roster, aliases = aliases, attributes = attributes,
                    split_half = split_half, options = options,
                    version = qv_version()),
    summary = if (length(summary_file)) qv_read_lines(summary_file[1]) else character(0),
    tables = tables[setdiff(names(tables), c("persons", "pairs", "groups", "context"))]
  )
  attr(result, "graphml") <- if (length(graph_file)) {
    readBin(graph_file[1], "raw", file.info(graph_file[1])$size)
  }
  class(result) <- "quorvane"
  result
}

qv_version <- function() {
  sub("^quorvane ", "", sub("\n$", "", qv_run("--version", "--version")$output))
}

print.quorvane <- function(x, ...) {
  cat(x$summary, sep = "\n")
  cat("\nTables: persons (", nrow(x$persons), " rows), pairs (", nrow(x$pairs),
      " rows), groups (", nrow(x$groups), " rows)",
      if (!is.null(x$context)) paste0(", context (", nrow(x$context), " rows)"), "\n", sep = "")
  invisible(x)
}

summary.quorvane <- function(object, ...) {
  structure(list(summary = object$summary, classes = object$classes,
                 group_sizes = table(size = object$groups$size),
                 backbone_ties = sum(object$pairs$backbone == 1L, na.rm = TRUE) %/% 2L),
            class = "summary.quorvane")
}

print.summary.quorvane <- function(x, ...) {
  cat(x$summary, sep = "\n")
  cat("\nClasses:\n")
  print(x$classes, row.names = FALSE)
  cat("\nPeer groups by size:\n")
  print(x$group_sizes)
  invisible(x)
}
