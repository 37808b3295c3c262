# The program's sources, listed once for the program, the tests and the fuzz
# build. Set QUORVANE_SOURCE_DIR to the repository root before including.
#
#   QUORVANE_CORE_SOURCES     every module but the program's entry, with the
#                             platform file of the system being built for
#   QUORVANE_VERSION_SOURCE   the one file that sees QUORVANE_VERSION, so a
#                             version change recompiles it alone
#   QUORVANE_MAIN_SOURCE      the program's entry
set(QUORVANE_CORE_SOURCES
  ${QUORVANE_SOURCE_DIR}/src/text/number_format.cpp
  ${QUORVANE_SOURCE_DIR}/src/text/utf8.cpp
  ${QUORVANE_SOURCE_DIR}/src/text/csv_reader.cpp
  ${QUORVANE_SOURCE_DIR}/src/text/name_forms.cpp
  ${QUORVANE_SOURCE_DIR}/src/text/dates.cpp
  ${QUORVANE_SOURCE_DIR}/src/text/escape.cpp
  ${QUORVANE_SOURCE_DIR}/src/io/output_files.cpp
  ${QUORVANE_SOURCE_DIR}/src/io/number_output.cpp
  ${QUORVANE_SOURCE_DIR}/src/io/input_file.cpp
  ${QUORVANE_SOURCE_DIR}/src/io/screen.cpp
  ${QUORVANE_SOURCE_DIR}/src/io/write_behind.cpp
  ${QUORVANE_SOURCE_DIR}/src/io/failure_lines.cpp
  ${QUORVANE_SOURCE_DIR}/src/platform/platform_shared.cpp
  ${QUORVANE_SOURCE_DIR}/src/intake/token_reader.cpp
  ${QUORVANE_SOURCE_DIR}/src/intake/nominations.cpp
  ${QUORVANE_SOURCE_DIR}/src/intake/summaries.cpp
  ${QUORVANE_SOURCE_DIR}/src/intake/name_lists.cpp
  ${QUORVANE_SOURCE_DIR}/src/intake/sizes.cpp
  ${QUORVANE_SOURCE_DIR}/src/exports/word_matrix.cpp
  ${QUORVANE_SOURCE_DIR}/src/exports/spss_data.cpp
  ${QUORVANE_SOURCE_DIR}/src/exports/spss_syntax.cpp
  ${QUORVANE_SOURCE_DIR}/src/stats/pair_statistics.cpp
  ${QUORVANE_SOURCE_DIR}/src/stats/statistics_pages.cpp
  ${QUORVANE_SOURCE_DIR}/src/reliability/objective_file.cpp
  ${QUORVANE_SOURCE_DIR}/src/reliability/significance_map.cpp
  ${QUORVANE_SOURCE_DIR}/src/reliability/closing_note.cpp
  ${QUORVANE_SOURCE_DIR}/src/check/data_check.cpp
  ${QUORVANE_SOURCE_DIR}/src/check/near_spellings.cpp
  ${QUORVANE_SOURCE_DIR}/src/check/check_listing.cpp
  ${QUORVANE_SOURCE_DIR}/src/check/attribute_check.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/pair_tests.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/incidence.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/corrections.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/peer_groups.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/evidence_groups.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/null_model.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/pair_counts.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/classes.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/two_margin_model.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/centrality.cpp
  ${QUORVANE_SOURCE_DIR}/src/backbone/backbone_run.cpp
  ${QUORVANE_SOURCE_DIR}/src/compare/agreement.cpp
  ${QUORVANE_SOURCE_DIR}/src/compare/matching.cpp
  ${QUORVANE_SOURCE_DIR}/src/compare/context.cpp
  ${QUORVANE_SOURCE_DIR}/src/compare/split_half.cpp
  ${QUORVANE_SOURCE_DIR}/src/tables/table_text.cpp
  ${QUORVANE_SOURCE_DIR}/src/tables/tables.cpp
  ${QUORVANE_SOURCE_DIR}/src/tables/summary.cpp
  ${QUORVANE_SOURCE_DIR}/src/tables/tables_syntax.cpp
  ${QUORVANE_SOURCE_DIR}/src/tables/study_tables.cpp
  ${QUORVANE_SOURCE_DIR}/src/tables/compare_tables.cpp
  ${QUORVANE_SOURCE_DIR}/src/picture/layout.cpp
  ${QUORVANE_SOURCE_DIR}/src/picture/page.cpp
  ${QUORVANE_SOURCE_DIR}/src/picture/page_text.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/run_settings.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/data_file.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/result_files.cpp
  ${QUORVANE_SOURCE_DIR}/src/threads/memory_budget.cpp
  ${QUORVANE_SOURCE_DIR}/src/threads/memory_estimate.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/map_input.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/dialogue.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/report_header.cpp
  ${QUORVANE_SOURCE_DIR}/src/run/run_sequence.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/data_check_command.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/command_line.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/batch_run.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/input_guard.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/study_lists.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/after_groups.cpp
  ${QUORVANE_SOURCE_DIR}/src/commands/program.cpp)
if(WIN32)
  list(APPEND QUORVANE_CORE_SOURCES ${QUORVANE_SOURCE_DIR}/src/platform/platform_windows.cpp)
else()
  list(APPEND QUORVANE_CORE_SOURCES ${QUORVANE_SOURCE_DIR}/src/platform/platform_posix.cpp)
endif()
set(QUORVANE_VERSION_SOURCE ${QUORVANE_SOURCE_DIR}/src/commands/version.cpp)
set(QUORVANE_MAIN_SOURCE ${QUORVANE_SOURCE_DIR}/src/main.cpp)
