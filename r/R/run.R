# How the R functions reach quorvane's core: one command of the program, run
# in this process, its console text returned; a failure becomes an R error
# of class "quorvane_error" holding the program's message and exit status.

qv_command <- function(arguments) {
  result <- .Call(C_qv_run_command, as.character(arguments))
  result$output <- enc2native(result$output)
  result$error <- enc2native(result$error)
  result
}

qv_fail <- function(result, what) {
  lines <- strsplit(paste(result$error, result$output, sep = ""), "\r?\n")[[1]]
  lines <- sub("^quorvane: ", "", lines[nzchar(lines)])
  message <- if (length(lines)) paste(lines, collapse = "\n") else paste(what, "failed")
  condition <- structure(
    class = c("quorvane_error", "error", "condition"),
    list(message = message, call = sys.call(-1), status = result$status)
  )
  stop(condition)
}

# Runs the command and stops with its message unless it succeeded.
qv_run <- function(arguments, what) {
  result <- qv_command(arguments)
  if (result$status != 0L) qv_fail(result, what)
  result
}

qv_level_code <- function(level) {
  codes <- c("0.05" = "5", "0.025" = "2", "0.01" = "1", "5" = "5", "2" = "2", "1" = "1")
  key <- as.character(level)
  if (length(level) != 1L || is.na(codes[key])) {
    stop("level must be 0.05, 0.025 or 0.01", call. = FALSE)
  }
  unname(codes[key])
}

qv_scalar_text <- function(value, name) {
  if (length(value) != 1L || is.na(value)) stop(name, " must be one value", call. = FALSE)
  as.character(value)
}

qv_whole_text <- function(value, name) {
  if (length(value) != 1L || is.na(value) || value < 0 || value != round(value)) {
    stop(name, " must be a whole number of at least 0", call. = FALSE)
  }
  format(value, scientific = FALSE, trim = TRUE)
}

qv_file_option <- function(option, file) {
  if (is.null(file)) return(character(0))
  if (!is.character(file) || length(file) != 1L) stop(option, " must name one file", call. = FALSE)
  c(option, path.expand(file))
}

qv_scratch_folder <- function() {
  folder <- tempfile("quorvane")
  dir.create(folder)
  folder
}
