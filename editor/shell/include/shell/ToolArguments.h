#pragma once

// The arguments of an external tool: the path variables ("${TARGETFILE}", "${ZORDIR}", ...)
// and the split of an argument text into the argv the tool gets.
//
// The text is split into arguments first and the variables are filled in afterwards, inside
// each argument. A value comes from a level file or a setting (a module name, a folder), so
// whatever it holds (blanks, quotes, semicolons, "$(...)", another variable's token) stays
// the text of the one argument it was written in: it never adds arguments, never changes the
// program and is never expanded again.

#include <string>
#include <vector>

namespace shell {

// The values the variables stand for, gathered when a tool runs.
//
// A tool opens the level by its name on disk: for a level that has a file, "${TARGETFILE}" is
// that file's name without its extension, "${TARGETEXT}" its extension and "${TARGETDIR}" its
// path without the extension, each spelled as the disk spells it ("Grün.rif" gives "Grün",
// never the game's code page). A level without a file yet gives its module name, decoded as
// everything else shows it, in the game folder's "Zor_Rifs" folder, and "rif".
struct ToolVariables {
    std::string gameFolder;     // "${ZORDIR}"; empty when no game folder is set
    bool hasScene = false;      // without a scene "${TARGETFILE}" is empty
    std::string moduleName;     // the scene's module name as the level holds it (game text)
    std::string levelFile;      // the path of the level's file; empty while it has none
    std::string texturesFolder; // "${TEXDIR}"
    std::string soundFolder;    // "${SOUNDDIR}"
    std::string imagesFolder;   // "${IMGDIR}"
};

// The tokens are those of the arguments dialog's menu (ToolVariableMenu).
// The value of one token ("" for a text that is no token).
std::string ToolVariableValue(const std::string& token, const ToolVariables& values);

// Replaces every occurrence of `token` (case-sensitive) from left to right; the search goes
// on after each inserted value, so a value that holds the token is not replaced again.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value);

// Every token in `text` replaced by its value in one pass from left to right: inserted values
// are never searched for tokens.
std::string ExpandToolVariables(const std::string& text, const ToolVariables& values);

// One argument as the split found it: its text and whether any part of it was quoted.
struct ToolArgumentWord {
    std::string text;
    bool quoted = false;
};

// Splits an argument text the way Windows programs read their command line: blanks and tabs
// separate arguments; double quotes group (and are dropped); inside quotes two double quotes
// give one; a backslash is literal unless backslashes run up to a double quote, where each
// pair gives one backslash and an odd one makes the quote literal.
std::vector<ToolArgumentWord> SplitToolArguments(const std::string& text);

// The argv (after the program) for an argument text: split, then, when `expand`, each
// argument's variables filled in. An unquoted argument that the expansion leaves empty is
// dropped (as it would vanish from a command line); a quoted one stays as an empty argument.
std::vector<std::string> BuildToolArgv(const std::string& text, bool expand, const ToolVariables& values);

} // namespace shell
