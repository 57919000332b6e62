// A profile (INI) file as a document: every line kept as it stands, the values read as the
// profile functions read them, a change touching only the line it changes. Pure: no Win32 calls
// (pure/puretypes.h), so it builds on the host and is fuzzed.
//
// The rules (test_inidoc states each in a table):
//  - Lines end at CR LF, LF or CR. Each line keeps its own end; the last line may have none. A line added takes the file's first line end (CR LF in a
//    file without one).
//  - Blanks are tab, LF, VT, FF, CR, Ctrl+Z and space. A line is read with the blanks around
//    it dropped.
//  - A line that begins with '[' and has a ']' after it starts a section: its name is what
//    lies between the '[' and the last ']', blanks around it dropped. Lines before the first
//    such line belong to no section.
//  - Any other line that is not empty and does not begin with ';' is a key: its name is what
//    lies before the first '=', its value what follows it, blanks around each dropped. A key
//    without '=' has no value (it reads as missing).
//  - Names compare without case: ASCII letters only (every name the bar looks for is ASCII; a
//    name with other characters never equals one of them).
//  - A value is read from the first section of the name and the first key of the name in it;
//    one pair of equal quotes (' or ") around it is dropped.
//  - Setting a value changes only its line (the text between '=' and the trailing blanks); a
//    missing key is added after the section's last key, a missing section at the file's end.
//    A value that would not read back as itself (blanks at either end, a pair of quotes around
//    it) is written inside double quotes; a line break in a value becomes a blank.
#ifndef ZORUVU_INIDOC_H
#define ZORUVU_INIDOC_H

#include <stddef.h>
#include <string>
#include <unordered_map>
#include <vector>

class IniDoc {
public:
    IniDoc();
    // The document of the text (UTF-8 or any code page whose bytes below 0x80 are ASCII;
    // the byte-order mark, if any, taken off by the caller).
    void Parse(const char* lpText, size_t cbText);
    void Parse(const std::string& text) { Parse(text.data(), text.size()); }
    // The text: the lines as read, changed lines as set, added lines in their places.
    std::string Text() const;
    size_t TextSize() const;
    bool Empty() const;

    // The value as the profile functions read it; false when the section, the key or its
    // '=' is missing.
    bool Get(const std::string& section, const std::string& key, std::string* value) const;
    bool HasSection(const std::string& section) const;
    // The names of the sections, each once, in file order (the first spelling).
    std::vector<std::string> SectionNames() const;
    // Sets the value (see the rules above); true when the text changed.
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    // The value as Set writes it after "name=": quoted when it would not read back as itself.
    static std::string StoredForm(const std::string& value);
    // The two names as the profile functions compare them; a name as it is compared.
    static bool SameName(const std::string& a, const std::string& b);
    static std::string Fold(const std::string& name);

private:
    struct Line {
        std::string text;   // without its end
        std::string eol;    // "\r\n", "\n" or "" (the last line)
    };
    struct Section {
        bool fHeader = false;           // false: the lines before the first section
        std::string name;               // trimmed, as written
        std::vector<Line> lines;        // lines[0] is the header when fHeader
        mutable bool fIndexed = false;  // keys: folded name -> first line of the name
        mutable std::unordered_map<std::string, size_t> keys;
    };

    const Section* FindSection(const std::string& name) const;
    Section* FindSection(const std::string& name);
    // The line of the first key of the name, or npos.
    size_t FindKey(const Section& s, const std::string& key) const;
    void IndexKeys(const Section& s) const;
    Section& AddSection(const std::string& name);
    void AddKeyLine(Section& s, const std::string& key, const std::string& stored);
    void EndLastLine();

    std::vector<Section> sections;      // sections[0] holds the lines before the first header
    std::unordered_map<std::string, size_t> sectionIndex;   // folded name -> first section
    std::string newline;                // the end a new line takes
};

// What a line is, by the rules above: KIND_SECTION (name in *name), KIND_KEY (name, and the
// value's place in the line: [*valueStart, *valueEnd), npos when there is no '='), or
// KIND_OTHER (blank, comment).
enum IniLineKind { INILINE_OTHER, INILINE_SECTION, INILINE_KEY };
IniLineKind ClassifyIniLine(const std::string& line, std::string* name, size_t* valueStart,
                            size_t* valueEnd);

#endif
