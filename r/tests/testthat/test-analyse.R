test_that("the tables are the program's tables, types included", {
  folder <- scratch()
  school <- school_file(file.path(folder, "school.dat"))
  file.copy(example_file("class3a.dat"), folder)
  for (data in c("class3a.dat", "school.dat")) {
    x <- qv_analyse(file.path(folder, data), null_samples = 20, seed = 5)
    out <- scratch()
    run_program(c("--tables", "--no-matrices", "--quiet", "--null-samples", "20", "--seed", "5",
                  "--output-dir", out, file.path(folder, data)), folder)
    base <- sub("\\.dat$", "", data)
    for (kind in c("persons", "pairs", "groups")) {
      expected <- read_documented(file.path(out, sprintf("%s_%s_05E.csv", base, toupper(kind))))
      expect_identical(x[[kind]], expected, label = paste(data, kind))
    }
  }
  expect_type(x$persons$name, "character")
  expect_type(x$persons$nominations, "integer")
  expect_type(x$pairs$exact_p, "double")
  expect_s3_class(x$persons$class, "factor")
  expect_equal(levels(x$classes$class), c("C01", "C02", "C03"))
  expect_equal(x$classes$persons, c(12L, 12L, 12L))
})

test_that("records in a data frame are analysed as the same data file", {
  folder <- scratch()
  path <- file.path(folder, "records.dat")
  writeLines(c("T K1", "I i1", "G Ann Bob Cy", "G Dee Eve", "I i2", "G Ann Bob", "G Cy Dee Eve",
               "T K2", "I i3", "G Fay Gus", "G Fay Gus Hal"), path)
  records <- data.frame(
    informant = c(rep("i1", 5), rep("i2", 5), rep("i3", 5)),
    group = c(1, 1, 1, 2, 2, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2),
    name = c("Ann", "Bob", "Cy", "Dee", "Eve", "Ann", "Bob", "Cy", "Dee", "Eve",
             "Fay", "Gus", "Fay", "Gus", "Hal"),
    class = c(rep("K1", 10), rep("K2", 5)))
  from_file <- qv_analyse(path, null_samples = 0)
  from_records <- qv_analyse(records, null_samples = 0)
  for (kind in c("persons", "pairs", "groups")) {
    expect_identical(from_records[[kind]], from_file[[kind]])
  }
  expect_error(qv_analyse(data.frame(informant = "i", group = 1, name = "Two words")),
               "one word")
})

test_that("the printed analysis says what the summary says", {
  x <- qv_analyse(example_file("class3a.dat"), null_samples = 10)
  shown <- capture.output(print(x))
  expect_true(all(x$summary %in% shown))
  expect_true(any(startsWith(x$summary, "Settings: level 05, criterion E, correction bh")))
  expect_output(print(summary(x)), "Peer groups by size")
})

test_that("failures are R conditions with the program's message", {
  missing <- file.path(scratch(), "nowhere.dat")
  condition <- tryCatch(qv_analyse(missing), error = identity)
  expect_s3_class(condition, "quorvane_error")
  expect_match(conditionMessage(condition), "CANNOT OPEN DATA FILE")
  roster <- file.path(scratch(), "roster.csv")
  writeLines(c("name", "\"Ann"), roster)
  condition <- tryCatch(qv_analyse(example_file("class3a.dat"), roster = roster),
                        error = identity)
  expect_s3_class(condition, "quorvane_error")
  expect_match(conditionMessage(condition), "roster.csv:2", fixed = TRUE)
  expect_error(qv_analyse(example_file("class3a.dat"), level = 0.2), "level must be")
})

test_that("the graph has a vertex per person and the backbone's ties", {
  skip_if_not_installed("igraph")
  x <- qv_analyse(example_file("class3a.dat"), null_samples = 0)
  g <- as_igraph(x)
  expect_equal(igraph::vcount(g), nrow(x$persons))
  expect_setequal(igraph::V(g)$name, x$persons$name)
  backbone <- igraph::E(g)[igraph::E(g)$backbone]
  expect_equal(length(backbone), sum(x$pairs$backbone == 1L))
})

test_that("the legacy files are the program's, byte for byte", {
  folder <- scratch()
  file.copy(example_file("class3a.dat"), folder)
  run_program(c("--quiet", "class3a.dat"), folder)
  results <- setdiff(list.files(folder), "class3a.dat")
  expected <- lapply(file.path(folder, results), function(f) readBin(f, "raw", file.info(f)$size))
  unlink(file.path(folder, results))
  written <- withr_dir(folder, qv_legacy("class3a.dat"))
  expect_setequal(basename(written), results)
  # The clock's seconds may have moved on between the two runs.
  clock <- function(bytes) gsub("[0-9]{2}:[0-9]{2}:[0-9]{2}", "hh:mm:ss", rawToChar(bytes))
  for (k in seq_along(results)) {
    actual <- readBin(file.path(folder, results[k]), "raw", file.info(file.path(folder, results[k]))$size)
    expect_identical(clock(actual), clock(expected[[k]]), label = results[k])
  }
})
