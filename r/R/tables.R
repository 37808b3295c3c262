# The tables read back as data frames: text columns stay text (a name such as
# 1234 is a name), categorical ones are factors, every other column takes
# the type its values have (integer for counts and flags, double for the
# statistics), and an empty field is NA.

qv_text_columns <- c("name", "x", "y", "members", "file", "class", "centrality",
                     "network_centrality", "matched_members")
qv_factor_columns <- c("file", "class", "centrality", "network_centrality")

qv_type_columns <- function(columns) {
  for (name in names(columns)) {
    column <- columns[[name]]
    if (name %in% qv_factor_columns) {
      columns[[name]] <- factor(column, levels = sort(unique(column[!is.na(column)]), method = "radix"))
    } else if (!(name %in% qv_text_columns)) {
      columns[[name]] <- utils::type.convert(column, as.is = TRUE, na.strings = character(0))
    }
  }
  as.data.frame(columns, stringsAsFactors = FALSE, check.names = FALSE, optional = TRUE)
}

# A table quorvane wrote, typed.
qv_read_table <- function(path) {
  qv_type_columns(.Call(C_qv_read_table, path.expand(path)))
}

# The text of a result file, one line an element (CR LF or LF).
qv_read_lines <- function(path) {
  lines <- readLines(path, encoding = "UTF-8", warn = FALSE)
  sub("\r$", "", lines)
}

# The tables of one analysis in a folder holding only its results, by kind:
# BASE_PERSONS_TAG.csv becomes persons, and so on for every kind there is.
qv_tables_in <- function(folder, prefix = NULL) {
  files <- list.files(folder, pattern = "\\.csv$")
  if (!is.null(prefix)) files <- files[startsWith(files, prefix)]
  kinds <- sub("^.*_([A-Z]+)(_[^_]*)?\\.csv$", "\\1", files)
  tables <- lapply(file.path(folder, files), qv_read_table)
  names(tables) <- tolower(kinds)
  tables
}
