// name_lists: the roster and the aliases a study keeps beside its data
// files, as a run reads them.
//
// Owns what the rows of a roster file (the persons of a class, whether each
// is an informant, and their class) and of an aliases file (a name as written
// in the data, and the name to read in its place) mean, and the rules that
// refuse a list no run could use: a name that could not be a word of a data
// file, a name given twice, an alias whose use is itself an alias (a chain,
// or a cycle). It takes the rows from the CSV reader and reads no file
// itself; intake applies the aliases while it reads, and the data check and
// the tables compare the population with the roster. Every refusal is one
// line naming the file and, where there is one, the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/csv_reader.h"

namespace quorvane {

struct Roster {
  struct Entry {
    std::string name;
    bool informant = false;  // the optional column: 1 an informant, 0 or empty not
    std::string className;   // the optional column; empty when not given
  };
  std::vector<Entry> entries;  // in the file's order
  std::unordered_map<std::string, std::size_t> indexOf;

  bool contains(const std::string& name) const { return indexOf.count(name) > 0; }
};

struct NameAliases {
  struct Alias {
    std::string name;  // as written in the data file
    std::string use;   // what is read in its place
    std::size_t line = 0;
    // The optional column: the header word of the one class whose name it
    // renames (two pupils of one name in two classes); empty: every class.
    std::string className;
  };
  std::vector<Alias> aliases;  // in the file's order
  // Keyed by keyOf(name, className).
  std::unordered_map<std::string, std::size_t> indexOf;

  // A line end can be no part of a data word, so it joins the two.
  static std::string keyOf(const std::string& name, const std::string& className) {
    return className.empty() ? name : name + '\n' + className;
  }
  // The index of the alias of name in the class of that header word (its
  // class's own alias first, then one for every class), or aliases.size()
  // when it has none.
  std::size_t find(const std::string& name, const std::string& classWord = std::string()) const {
    if (!classWord.empty()) {
      auto own = indexOf.find(keyOf(name, classWord));
      if (own != indexOf.end()) return own->second;
    }
    auto found = indexOf.find(name);
    return found == indexOf.end() ? aliases.size() : found->second;
  }
};

// The roster of a file with the columns name (required), informant and
// class. Returns false with error set when the file cannot serve.
bool rosterFromCsv(const CsvTable& table, std::string_view fileName, Roster& roster,
                   std::string& error);

// The roster entries of a file's classes (the header words of its T
// records): those whose class is one of classWords or empty; every entry
// when no word is given (a file without T) or no entry has a class.
Roster rosterOfClasses(const Roster& roster, const std::vector<std::string>& classWords);

// The aliases of a file with the columns name, use and (optional) class.
// Returns false with
// error set when the file cannot serve, a chain or a cycle naming each of
// its names in turn ("a -> b -> c").
bool aliasesFromCsv(const CsvTable& table, std::string_view fileName, NameAliases& aliases,
                    std::string& error);

}  // namespace quorvane
