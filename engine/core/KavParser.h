#pragma once
// The XML reader and writer every data file goes through.
//
// A document is read in two stages: the text is cut into "typified lines" (a type
// digit followed by the token's content, e.g. `3Window Name="WTitle"`), and the tree
// is built from those lines. Types: 0 text, 1 closing tag, 2 empty element,
// 3 opening tag, 4 `<?...?>` head. The loaders build the tree in one pass over the
// text and make the typified lines only when `Lines` is first used; either way
// `Lines` reads exactly as the two separate stages would leave it.
//
// The dialect is small: no namespaces, DTDs, CDATA or processing instructions other
// than the head; attribute values only in double quotes; names compare exactly.
// Text is 8-bit and passed through unchanged.
//
// Nothing here throws or logs: faults are recorded in a string the caller can read
// (`TKavParser::LastError`, or the optional out-parameter of `AddTagByString`), and
// every lookup returns nullptr when nothing matches.
#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kav {

// Replaces "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;", as if each were replaced
// everywhere in this order: "&amp;quot;" gives a double quote, "&amp;lt;" gives "&lt;".
std::string DecodeXMLEntities(std::string_view s);
// Escapes & < > ' and " (the ampersand first).
std::string EncodeXMLEntities(std::string_view s);
// Every CR LF pair and every tab becomes one space; runs are kept.
std::string LineBreaksToSpaces(std::string_view s);
// Trimmed text read as a real with "." as separator; 0 when it is no number.
double StrToFloatZero(std::string_view s);
// 1-based position of sub in s at or after the 1-based start; 0 when absent or
// when either string is empty.
std::size_t PosFrom(std::string_view sub, std::string_view s, std::size_t start);
// Text strictly between the first `open` at or after the 1-based start and the
// first `close` after it; empty when either is missing.
std::string TextBetween(std::string_view s, std::string_view open, std::string_view close,
                        std::size_t start);

namespace detail {
// Blocks for element lists from per-thread free lists that keep freed memory for the
// next document (small sizes; others come from the heap).
void* AllocateBlock(std::size_t bytes);
void ReleaseBlock(void* p, std::size_t bytes) noexcept;
}  // namespace detail

// Gives lists their storage through AllocateBlock.
template <class T>
struct TKavListAllocator {
  using value_type = T;
  TKavListAllocator() = default;
  template <class U>
  TKavListAllocator(const TKavListAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(detail::AllocateBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { detail::ReleaseBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TKavListAllocator<U>&) const noexcept { return true; }
};

class TKavParserAttribute {
 public:
  TKavParserAttribute() = default;
  TKavParserAttribute(std::string_view name, std::string_view value) : Name(name), Value(value) {}
  void SetValue(std::string_view s) { Value.assign(s.data(), s.size()); }

  std::string Name;
  std::string Value;  // decoded
};

class TKavXMLTag {
 public:
  TKavXMLTag() = default;
  explicit TKavXMLTag(std::string_view name, std::string_view text = {}) : Name(name), Text(text) {}
  TKavXMLTag(const TKavXMLTag&) = delete;
  TKavXMLTag& operator=(const TKavXMLTag&) = delete;
  virtual ~TKavXMLTag();  // frees the subtree without recursion
  // Documents are made of many small elements; they come from per-thread free lists
  // that keep freed memory for the next document.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  TKavXMLTag* AddTag(std::string_view name, std::string_view text = {});
  // The pointer is good until the attribute list next changes.
  TKavParserAttribute* AddAttribute(std::string_view name, std::string_view value);
  // Appends a child built from the inside of a start tag (`Button Name="B" Left="1"`).
  // A malformed attribute list keeps the child with what was read before the fault
  // and, when `error` is given, stores the fault's message there. Returns the child.
  TKavXMLTag* AddTagByString(std::string_view s, std::string* error = nullptr);
  void SetName(std::string_view s) { Name.assign(s.data(), s.size()); }
  void SetText(std::string_view s) { Text.assign(s.data(), s.size()); }

  TKavXMLTag* GetTag(int index) const;
  TKavParserAttribute* GetAttribute(int index) const;
  TKavXMLTag* GetTagByName(std::string_view name) const;
  TKavParserAttribute* GetAttributeByName(std::string_view name) const;
  // Depth-first, pre-order search of the subtree below this element.
  TKavXMLTag* FindTag(std::string_view name) const;
  TKavXMLTag* LastTag() const;
  // Query: any of a name, "[index]", a "quoted text" and "(attribute query)".
  TKavXMLTag* GetTagByQuery(std::string_view query) const;
  // Query: any of a name, "[index]" and a "quoted value".
  TKavParserAttribute* GetAttributeByQuery(std::string_view query) const;

  void DeleteTag(int index);
  void DeleteAttribute(int index);
  void DeleteTagByName(std::string_view name);
  void DeleteAttributeByName(std::string_view name);
  void ClearTags();
  void ClearAttributes();

  // Deep copy of source's name, text, attributes and children; Parent is kept.
  // Safe when source lies inside this subtree or this inside source's.
  void Assign(const TKavXMLTag& source);

  // This element and its subtree as XML, tab-indented, lines ended by CR LF.
  std::string GetXMLString(int indent) const;
  void AppendXMLString(std::string& out, int indent) const;

  std::string Name;
  std::string Text;  // decoded
  std::vector<std::unique_ptr<TKavXMLTag>> Tags;
  // Held in place: a pointer to an attribute (GetAttribute..., AddAttribute) is good
  // until the list next changes.
  std::vector<TKavParserAttribute, TKavListAllocator<TKavParserAttribute>> Attributes;
  TKavXMLTag* Parent = nullptr;  // not owned; nullptr for the document root
};

// A list of text lines kept in one buffer: cheap to fill line by line.
//
// After a load the list may hold the document text still to be tokenised: the
// typified lines are made the first time anything reads or changes the list, so a
// load that nobody inspects the lines of does not pay for them. That first read
// writes to the list; a parser is meant for one thread at a time.
class TKavLineList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const TKavLineList* list, std::size_t i) : list_(list), i_(i) {}
    std::string_view operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { const_iterator old = *this; ++i_; return old; }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const TKavLineList* list_ = nullptr;
    std::size_t i_ = 0;
  };

  std::size_t size() const { return Settled().ends_.size(); }
  bool empty() const { return Settled().ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const TKavLineList& l = Settled();
    const std::size_t b = i == 0 ? 0 : l.ends_[i - 1];
    return std::string_view(l.text_).substr(b, l.ends_[i] - b);
  }
  const_iterator begin() const { return {&Settled(), 0}; }
  const_iterator end() const { return {this, Settled().ends_.size()}; }
  void push_back(std::string_view line) {
    Settle();
    text_.append(line.data(), line.size());
    ends_.push_back(text_.size());
  }
  void clear() { text_.clear(); ends_.clear(); pending_ = false; }
  void swap(TKavLineList& o) noexcept {
    text_.swap(o.text_);
    ends_.swap(o.ends_);
    std::swap(pending_, o.pending_);
  }
  // Replaces the content by `text` cut at CR LF, CR or LF; a final break ends the
  // last line and opens no new one.
  void SetText(std::string_view text);
  // The lines joined by `separator` (nothing after the last one).
  std::string Join(std::string_view separator) const;

  // For builders that write a line in place: append to Buffer(), then EndLine().
  std::string& Buffer() { return Settle(), text_; }
  void EndLine() { ends_.push_back(text_.size()); }
  void Reserve(std::size_t bytes, std::size_t lines) { Settle(); text_.reserve(bytes); ends_.reserve(lines); }

 private:
  friend class TKavParser;
  // Keeps `document`, known to tokenise without a fault, to be tokenised on first use.
  void SetPendingDocument(std::string_view document);
  void SetPendingDocument(std::string&& document);
  void Settle() const {
    if (pending_) Tokenise();
  }
  const TKavLineList& Settled() const { return Settle(), *this; }
  void Tokenise() const;

  // While pending_, text_ holds the document text and ends_ is empty.
  mutable std::string text_;
  mutable std::vector<std::size_t> ends_;
  mutable bool pending_ = false;
};

class TKavParser : public TKavXMLTag {
 public:
  TKavParser() : TKavXMLTag("root") {}

  // Each reads the whole document and builds the tree. False when no tree could be
  // built (unreadable file, unterminated comment or head, a document without a
  // single token); LastError then says why and the tree is left empty (unreadable
  // file: untouched). Faults inside start tags do not fail the load but are kept in
  // LastError.
  bool LoadFromFile(const std::string& path);
  bool LoadFromStream(std::istream& stream);  // from the current position to the end
  bool LoadFromMemory(const char* data, std::size_t size);
  bool LoadFromString(std::string_view text) { return LoadFromMemory(text.data(), text.size()); }

  // MakeLines, then every line ended by CR LF. False when the file can't be written.
  bool SaveToFile(const std::string& path);
  bool SaveToStream(std::ostream& stream);

  // Turns the document text in Lines into typified lines. On an unterminated comment
  // or head returns false, sets LastError and leaves Lines as they were.
  bool MakeTypifiedLines();
  // Builds the tree from the typified lines in Lines (children and attributes of the
  // root are replaced, its Name and Text stay unless a head line renames it).
  // False, with an empty tree, when Lines hold no line at all.
  bool MakeTags();
  // Serialises the tree (with the head when the root is named "xml") into Lines.
  void MakeLines();

  TKavLineList Lines;
  std::string LastError;  // the last fault met by the last load; empty when none

 private:
  void ResetRoot();  // the state of a new parser, Lines aside
  // The load behind all others; `owned`, when given, holds the text and may be taken.
  bool Load(std::string_view text, std::string* owned);
};

}  // namespace kav
