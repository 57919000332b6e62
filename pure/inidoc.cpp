// A profile (INI) file as a document (inidoc.h has the rules).
#include "pure/inidoc.h"

namespace {

bool IsBlank(char ch)
{
    return (ch >= 0x09 && ch <= 0x0d) || ch == 0x1a || ch == 0x20;
}

void Trim(const std::string& s, size_t* pStart, size_t* pEnd)
{
    size_t a = *pStart, b = *pEnd;
    while (a < b && IsBlank(s[a]))
        a++;
    while (b > a && IsBlank(s[b - 1]))
        b--;
    *pStart = a;
    *pEnd = b;
}

bool IsQuote(char ch)
{
    return ch == '"' || ch == '\'';
}

const size_t npos = std::string::npos;

} // namespace

IniLineKind ClassifyIniLine(const std::string& line, std::string* name, size_t* valueStart,
                            size_t* valueEnd)
{
    size_t a = 0, b = line.size();
    Trim(line, &a, &b);
    *valueStart = *valueEnd = npos;
    name->clear();
    if (a == b)
        return INILINE_OTHER;
    if (line[a] == '[') {
        size_t close = line.rfind(']', b - 1);
        if (close != npos && close > a) {
            size_t s = a + 1, e = close;
            Trim(line, &s, &e);
            name->assign(line, s, e - s);
            return INILINE_SECTION;
        }
    }
    if (line[a] == ';')
        return INILINE_OTHER;
    size_t eq = line.find('=', a);
    if (eq == npos || eq >= b) {
        name->assign(line, a, b - a);
        return INILINE_KEY;
    }
    size_t ne = eq;
    size_t ns = a;
    Trim(line, &ns, &ne);
    name->assign(line, ns, ne - ns);
    size_t vs = eq + 1, ve = b;
    Trim(line, &vs, &ve);
    *valueStart = vs;
    *valueEnd = ve;
    return INILINE_KEY;
}

IniDoc::IniDoc()
{
    Parse("", 0);
}

std::string IniDoc::Fold(const std::string& name)
{
    std::string folded(name);
    for (char& ch : folded)
        if (ch >= 'a' && ch <= 'z')
            ch = (char)(ch - 'a' + 'A');
    return folded;
}

bool IniDoc::SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Fold(a) == Fold(b);
}

void IniDoc::Parse(const char* lpText, size_t cbText)
{
    sections.clear();
    sectionIndex.clear();
    newline.clear();
    sections.emplace_back();
    size_t i = 0;
    while (i < cbText) {
        size_t end = i;
        while (end < cbText && lpText[end] != '\n' && lpText[end] != '\r')
            end++;
        Line line;
        line.text.assign(lpText + i, end - i);
        size_t next = end;
        if (next < cbText)
            next += (lpText[next] == '\r' && next + 1 < cbText && lpText[next + 1] == '\n') ? 2 : 1;
        line.eol.assign(lpText + end, next - end);
        if (newline.empty())
            newline = line.eol;
        i = next;

        std::string name;
        size_t vs, ve;
        if (ClassifyIniLine(line.text, &name, &vs, &ve) == INILINE_SECTION) {
            Section s;
            s.fHeader = true;
            s.name = name;
            sectionIndex.emplace(Fold(name), sections.size());   // the first one stays
            sections.push_back(std::move(s));
        }
        sections.back().lines.push_back(std::move(line));
    }
    if (newline.empty())
        newline = "\r\n";
}

std::string IniDoc::Text() const
{
    std::string text;
    text.reserve(TextSize());
    for (const Section& s : sections)
        for (const Line& line : s.lines) {
            text += line.text;
            text += line.eol;
        }
    return text;
}

size_t IniDoc::TextSize() const
{
    size_t cb = 0;
    for (const Section& s : sections)
        for (const Line& line : s.lines)
            cb += line.text.size() + line.eol.size();
    return cb;
}

bool IniDoc::Empty() const
{
    return sections.size() == 1 && sections[0].lines.empty();
}

const IniDoc::Section* IniDoc::FindSection(const std::string& name) const
{
    auto it = sectionIndex.find(Fold(name));
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
}

IniDoc::Section* IniDoc::FindSection(const std::string& name)
{
    auto it = sectionIndex.find(Fold(name));
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
}

void IniDoc::IndexKeys(const Section& s) const
{
    if (s.fIndexed)
        return;
    s.keys.clear();
    std::string name;
    size_t vs, ve;
    for (size_t i = s.fHeader ? 1 : 0; i < s.lines.size(); i++)
        if (ClassifyIniLine(s.lines[i].text, &name, &vs, &ve) == INILINE_KEY)
            s.keys.emplace(Fold(name), i);
    s.fIndexed = true;
}

size_t IniDoc::FindKey(const Section& s, const std::string& key) const
{
    IndexKeys(s);
    auto it = s.keys.find(Fold(key));
    return it == s.keys.end() ? npos : it->second;
}

bool IniDoc::Get(const std::string& section, const std::string& key, std::string* value) const
{
    const Section* s = FindSection(section);
    if (s == nullptr)
        return false;
    size_t i = FindKey(*s, key);
    if (i == npos)
        return false;
    const std::string& text = s->lines[i].text;
    std::string name;
    size_t vs, ve;
    ClassifyIniLine(text, &name, &vs, &ve);
    if (vs == npos)
        return false;
    if (ve - vs >= 2 && IsQuote(text[vs]) && text[ve - 1] == text[vs]) {
        vs++;
        ve--;
    }
    value->assign(text, vs, ve - vs);
    return true;
}

bool IniDoc::HasSection(const std::string& section) const
{
    return FindSection(section) != nullptr;
}

std::vector<std::string> IniDoc::SectionNames() const
{
    std::vector<std::string> names;
    for (size_t i = 1; i < sections.size(); i++) {
        auto it = sectionIndex.find(Fold(sections[i].name));
        if (it != sectionIndex.end() && it->second == i)
            names.push_back(sections[i].name);
    }
    return names;
}

std::string IniDoc::StoredForm(const std::string& value)
{
    std::string v(value);
    for (char& ch : v)
        if (ch == '\r' || ch == '\n')
            ch = ' ';
    bool fQuote = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) ||
                                 (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()));
    return fQuote ? "\"" + v + "\"" : v;
}

void IniDoc::EndLastLine()
{
    for (size_t i = sections.size(); i-- > 0;) {
        if (sections[i].lines.empty())
            continue;
        Line& last = sections[i].lines.back();
        if (last.eol.empty())
            last.eol = newline;
        return;
    }
}

IniDoc::Section& IniDoc::AddSection(const std::string& name)
{
    EndLastLine();
    Section s;
    s.fHeader = true;
    s.name = name;
    s.lines.push_back(Line{ "[" + name + "]", newline });
    sectionIndex.emplace(Fold(name), sections.size());
    sections.push_back(std::move(s));
    return sections.back();
}

void IniDoc::AddKeyLine(Section& s, const std::string& key, const std::string& stored)
{
    // After the last key of the section: blank lines and comments that close it stay after.
    size_t at = s.fHeader ? 1 : 0;
    std::string name;
    size_t vs, ve;
    for (size_t i = s.lines.size(); i-- > at;) {
        if (ClassifyIniLine(s.lines[i].text, &name, &vs, &ve) == INILINE_KEY) {
            at = i + 1;
            break;
        }
    }
    if (at == s.lines.size()) {
        // At the end of the section: the line before it (the file's last) must end.
        if (at > 0 && s.lines[at - 1].eol.empty())
            s.lines[at - 1].eol = newline;
        s.lines.push_back(Line{ key + "=" + stored, newline });
    } else {
        s.lines.insert(s.lines.begin() + (ptrdiff_t)at, Line{ key + "=" + stored, newline });
    }
    s.fIndexed = false;
}

bool IniDoc::Set(const std::string& section, const std::string& key, const std::string& value)
{
    std::string stored = StoredForm(value);
    Section* s = FindSection(section);
    if (s == nullptr) {
        Section& added = AddSection(section);
        AddKeyLine(added, key, stored);
        return true;
    }
    size_t i = FindKey(*s, key);
    if (i == npos) {
        AddKeyLine(*s, key, stored);
        return true;
    }
    std::string& text = s->lines[i].text;
    std::string name;
    size_t vs, ve;
    ClassifyIniLine(text, &name, &vs, &ve);
    std::string changed;
    if (vs == npos) {
        // "name" alone: the name as written, then its value.
        size_t a = 0, b = text.size();
        Trim(text, &a, &b);
        changed = text.substr(0, b) + "=" + stored + text.substr(b);
    } else {
        changed = text.substr(0, vs) + stored + text.substr(ve);
    }
    if (changed == text)
        return false;
    text = changed;
    return true;
}
