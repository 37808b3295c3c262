// The R package's seam to quorvane's core: one command run in the R
// process, and the tables read back.
//
// A command runs on the hosted platform, so R keeps its console and its
// signals, and every console byte comes back to R as text; what the command
// means is the program's (runProgram), so a call from R computes what the
// command line computes. The tables are read by the core's own CSV reader,
// and each text cell loses the one apostrophe the writer put before a cell
// that a spreadsheet would take for a formula.
#include <Rcpp.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/program.h"
#include "platform/platform.h"
#include "text/csv_reader.h"
#include "text/text.h"

namespace {

SEXP mkUtf8(std::string_view text) {
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

}  // namespace

// Runs one command; returns list(status, output, error): the exit status and
// the bytes written to standard output and standard error.
extern "C" SEXP qv_run_command(SEXP argumentsSexp) {
  BEGIN_RCPP
  const Rcpp::CharacterVector given(argumentsSexp);
  std::vector<std::string> arguments;
  for (R_xlen_t k = 0; k < given.size(); ++k) arguments.emplace_back(given[k]);
  std::mutex lock;
  std::string output;
  std::string error;
  int status = 0;
  {
    std::unique_ptr<quorvane::Platform> platform =
        quorvane::makeHostedPlatform([&](std::string_view bytes, bool toError) {
          const std::lock_guard<std::mutex> hold(lock);
          (toError ? error : output).append(bytes);
        });
    status = quorvane::runProgram(*platform, arguments);
  }
  return Rcpp::List::create(Rcpp::Named("status") = status, Rcpp::Named("output") = output,
                            Rcpp::Named("error") = error);
  END_RCPP
}

// Reads a table quorvane wrote: a named list of character columns, an empty
// field NA. Fails (an R error) with the reader's file:line message.
extern "C" SEXP qv_read_table(SEXP pathSexp) {
  BEGIN_RCPP
  const std::string path = Rcpp::as<std::string>(pathSexp);
  std::ifstream in(path, std::ios::binary);
  if (!in) Rcpp::stop("cannot read " + path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  quorvane::CsvTable table;
  std::string fault;
  if (!quorvane::readCsv(bytes, path, table, fault)) Rcpp::stop(fault);
  const std::size_t rows = table.rows.size();
  Rcpp::List columns(table.header.size());
  for (std::size_t c = 0; c < table.header.size(); ++c) {
    Rcpp::CharacterVector column(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string_view cell = table.rows[r].fields[c];
      if (cell.empty()) {
        column[static_cast<R_xlen_t>(r)] = NA_STRING;
      } else {
        column[static_cast<R_xlen_t>(r)] = mkUtf8(quorvane::csvCellText(cell));
      }
    }
    columns[static_cast<R_xlen_t>(c)] = column;
  }
  columns.attr("names") = Rcpp::CharacterVector(table.header.begin(), table.header.end());
  return columns;
  END_RCPP
}

static const R_CallMethodDef kCallMethods[] = {
    {"qv_run_command", reinterpret_cast<DL_FUNC>(&qv_run_command), 1},
    {"qv_read_table", reinterpret_cast<DL_FUNC>(&qv_read_table), 1},
    {nullptr, nullptr, 0}};

extern "C" void R_init_quorvane(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, kCallMethods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
