# The other commands: the comparison of two analyses, the data check, a
# study of many files and the legacy result files.

qv_side <- function(x) {
  if (inherits(x, "quorvane")) return(x$settings$file)
  if (is.data.frame(x)) return(qv_records_file(x, qv_scratch_folder()))
  if (!is.character(x) || length(x) != 1L) {
    stop("a side of the comparison must be an analysis, a data file or a data frame of records",
         call. = FALSE)
  }
  path.expand(x)
}

# A figure of the comparison's sentences: the number after `label`, NA
# where the sentence says "not defined".
qv_figure <- function(lines, label) {
  line <- grep(label, lines, fixed = TRUE, value = TRUE)[1]
  if (is.na(line)) return(NA_real_)
  after <- substring(line, regexpr(label, line, fixed = TRUE) + nchar(label))
  if (startsWith(trimws(after), "not defined")) return(NA_real_)
  as.numeric(regmatches(after, regexpr("-?[0-9]+(\\.[0-9]+)?", after)))
}

qv_compare <- function(a, b, level = 0.05, criterion = "E", correction = "BH", aliases = NULL) {
  if (inherits(a, "quorvane") && missing(level)) level <- a$settings$level
  if (inherits(a, "quorvane") && missing(criterion)) criterion <- a$settings$criterion
  if (inherits(a, "quorvane") && missing(correction)) correction <- a$settings$correction
  if (inherits(a, "quorvane") && missing(aliases)) aliases <- a$settings$aliases
  side_a <- qv_side(a)
  side_b <- qv_side(b)
  folder <- qv_scratch_folder()
  on.exit(unlink(folder, recursive = TRUE))
  qv_run(c("--quiet", "--no-sync", "--level", qv_level_code(level),
           "--criterion", qv_scalar_text(criterion, "criterion"),
           "--correction", tolower(qv_scalar_text(correction, "correction")),
           qv_file_option("--aliases", aliases), "--output-dir", folder,
           "--compare", side_a, side_b), "the comparison")
  text_file <- list.files(folder, pattern = "^COMPARE_.*\\.txt$", full.names = TRUE)[1]
  table_file <- list.files(folder, pattern = "^COMPARE_.*\\.csv$", full.names = TRUE)[1]
  lines <- qv_read_lines(text_file)
  persons <- qv_read_table(table_file)
  matched <- unique(persons[!is.na(persons$matched_group), c("group_a", "matched_group")])
  rownames(matched) <- NULL
  moved <- sum(persons$moved == 1L)
  structure(list(
    common = nrow(persons),
    cells = c(a = qv_figure(lines, "a = "), b = qv_figure(lines, "b = "),
              c = qv_figure(lines, "c = "), d = qv_figure(lines, "d = ")),
    kappa = qv_figure(lines, "Kappa: "),
    kappa_se = qv_figure(lines, "asymptotic standard error "),
    ari = qv_figure(lines, "Adjusted Rand index of the two partitions: "),
    nmi = qv_figure(lines, "normalised mutual information (arithmetic mean of the entropies): "),
    moved = moved,
    moved_share = if (nrow(persons)) moved / nrow(persons) else NA_real_,
    persons = persons,
    matched_groups = matched,
    text = lines
  ), class = "quorvane_comparison")
}

print.quorvane_comparison <- function(x, ...) {
  cat(x$text, sep = "\n")
  invisible(x)
}

qv_check <- function(file, roster = NULL, aliases = NULL) {
  data_file <- qv_data_file(file)
  result <- qv_command(c("--check", "--all", qv_file_option("--roster", roster),
                         qv_file_option("--aliases", aliases), data_file))
  if (result$status == 2L) qv_fail(result, "the data check")
  lines <- strsplit(result$output, "\r?\n")[[1]]
  prefix <- paste0(data_file, ":")
  findings <- lines[startsWith(lines, prefix)]
  rest <- substring(findings, nchar(prefix) + 1L)
  at_line <- grepl("^[0-9]+: ", rest)
  totals <- !at_line & grepl("^ *[0-9]+ persons, |^ *[0-9]+ findings?: |^ *no finding", rest)
  line <- rep(NA_integer_, length(rest))
  line[at_line] <- as.integer(sub(":.*$", "", rest[at_line]))
  text <- trimws(sub("^[0-9]+: ", "", rest))
  # The name found comes last, after the last ": ".
  split <- regexpr(": [^:]*$", text)
  name <- ifelse(split > 0, substring(text, split + 2L), NA_character_)
  finding <- ifelse(split > 0, substring(text, 1L, split - 1L), text)
  keep <- !totals
  data.frame(file = rep(data_file, sum(keep)), line = line[keep], finding = finding[keep],
             name = name[keep], stringsAsFactors = FALSE)
}

qv_study <- function(files, name = "study", model = "sdsm", correction = "BH", level = 0.05,
                     criterion = "E", null_samples = 100, seed = 20091, roster = NULL,
                     aliases = NULL, attributes = NULL, split_half = 0, jobs = NULL) {
  if (!is.character(files) || !length(files)) stop("files must name data files", call. = FALSE)
  folder <- qv_scratch_folder()
  on.exit(unlink(folder, recursive = TRUE))
  threads <- if (is.null(jobs)) character(0) else c("-j", qv_whole_text(jobs, "jobs"))
  options <- qv_settings_arguments(model, correction, level, criterion, null_samples, seed,
                                   roster, aliases, attributes, split_half)
  qv_run(c("--tables", "--no-matrices", "--quiet", "--no-sync", "--output-dir", folder,
           "--combined", qv_scalar_text(name, "name"), threads, options, path.expand(files)),
         "the study")
  qv_tables_in(folder, prefix = paste0(name, "_"))
}

qv_legacy <- function(file, level = 0.05, criterion = "E", statistics = TRUE, matrices = TRUE) {
  data_file <- qv_data_file(file)
  before <- list.files(dirname(data_file), full.names = TRUE)
  qv_run(c(if (!statistics) "--no-stats", if (!matrices) "--no-matrices", "--quiet",
           "--level", qv_level_code(level), "--criterion", qv_scalar_text(criterion, "criterion"),
           data_file), "the run")
  base <- sub("\\..*$", "", basename(data_file))
  written <- list.files(dirname(data_file), full.names = TRUE,
                        pattern = paste0("^", gsub("([][{}()+*^$|\\\\?.])", "\\\\\\1", base), "_"))
  invisible(written)
}
