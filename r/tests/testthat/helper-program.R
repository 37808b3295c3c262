# The program itself, as the tests' independent side: QUORVANE_BINARY names
# it (the test command sets it); tests that need it are skipped without.
program <- function() {
  binary <- Sys.getenv("QUORVANE_BINARY")
  if (!nzchar(binary) || !file.exists(binary)) skip("QUORVANE_BINARY not set")
  binary
}

run_program <- function(arguments, folder) {
  status <- withr_dir(folder, system2(program(), arguments, stdout = FALSE, stderr = FALSE))
  expect_equal(status, 0L)
}

withr_dir <- function(folder, code) {
  old <- setwd(folder)
  on.exit(setwd(old))
  force(code)
}

example_file <- function(name) system.file("extdata", name, package = "quorvane")

scratch <- function() {
  folder <- tempfile("qvtest")
  dir.create(folder)
  folder
}

# A table as the documentation says to read it in R: text columns named as
# text, an empty field missing, one leading apostrophe of a text cell
# removed; the categorical columns as factors.
read_documented <- function(path) {
  header <- names(utils::read.csv(path, nrows = 1, check.names = FALSE))
  text <- intersect(header, c("name", "x", "y", "members", "file", "class", "centrality",
                              "network_centrality"))
  classes <- setNames(rep("character", length(text)), text)
  table <- utils::read.csv(path, encoding = "UTF-8", na.strings = "", colClasses = classes,
                           check.names = FALSE)
  for (column in text) table[[column]] <- sub("^'", "", table[[column]])
  for (column in intersect(text, c("file", "class", "centrality", "network_centrality"))) {
    values <- table[[column]]
    table[[column]] <- factor(values, levels = sort(unique(values[!is.na(values)]), method = "radix"))
  }
  table
}

# A school of `classes` classes of 12 pupils: each informant of a class
# names 2 of its 3 planted groups of 4, with a stray pupil now and then.
school_file <- function(path, classes = 3, seed = 7) {
  set.seed(seed)
  lines <- character(0)
  for (k in seq_len(classes)) {
    pupils <- sprintf("P%02d%02d", k, 1:12)
    lines <- c(lines, sprintf("T C%02d", k))
    for (i in 1:8) {
      lines <- c(lines, paste("I", pupils[i]))
      for (g in sample(1:3, 2)) {
        members <- pupils[(g - 1) * 4 + 1:4]
        if (runif(1) < 0.3) members <- c(members[-1], sample(pupils, 1))
        lines <- c(lines, paste(c("G", unique(members)), collapse = " "))
      }
    }
  }
  writeLines(lines, path)
  path
}
