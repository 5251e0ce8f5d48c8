/*
 * Lays out rich text in one left-to-right pass over the UTF-16 caption. Words, tags and links
 * become blocks and links with pixel positions. Colours, hover and disabled colours, font names
 * and alignments are kept on stacks whose base entry, taken from the input, is never popped. Words
 * are wrapped at the area width. FinishLine closes each line: it applies alignment or
 * justification, updates Right, Height and Lines, and moves the line's start markers. Table mode
 * turns off wrapping: each cell starts at an x the tag gives and is aligned around it. Without a
 * font the result is empty.
 */
#include "engine/ui/KavRichMarkup.h"

#include <algorithm>

#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"

namespace kav {

namespace {

// substr clamps to the string's length, so a string shorter than the prefix fails the comparison.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Positions stay far from the int range whatever the text holds.
constexpr long long kMaxCoordinate = 1 << 28;
// Every position goes through this clamp to plus or minus 2^28, so sums of widths and shifts
// cannot overflow int.
int Sat(long long v) { return static_cast<int>(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)); }

// The number in "BR 12/", "TLeft 40/" after the tag word; nullopt when there is none.
std::optional<std::int32_t> TagNumber(std::string_view tag, std::size_t skip) {
  // min keeps substr from throwing when skip is past the end of the tag.
  std::string_view rest = tag.substr(std::min(skip, tag.size()));
  // "BR 12/" with skip 2 leaves " 12/", then "12" once the slash is dropped and the text is
  // trimmed.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return ParseInt(Trim(rest));
}

class TLayouter {
 public:
  explicit TLayouter(const TRichLayoutInput& in) : in_(in) {
    // Every line advance is the font height plus LineSpace, and all text is measured with this one
    // font.
    h_ = in.Font->Height;
    const char16_t space = u' ';
    spaceWidth_ = in.Font->TextWidth(std::u16string_view(&space, 1));
    // Each stack starts with the input's value; pops leave this base entry in place.
    colors_.push_back(in.Color);
    hovers_.push_back(in.HoverColor);
    disabled_.push_back(in.DisabledColor);
    fonts_.push_back(in.FontName);
    aligns_.push_back(in.Alignment);
  }

  TRichLayout Run();

 private:
  int Width(std::u16string_view s) const { return in_.Font->TextWidth(s); }
  void FlushWord();
  void AddBlock(std::u16string_view text, int width);
  std::size_t PlaceLink(std::string_view tag, std::size_t at);
  void Tag(std::string_view tag);
  bool AlignmentTag(std::string_view tag);
  bool TableTag(std::string_view tag);
  void FinishLine(bool justify);
  void Advance(int pixels) { y_ = Sat(static_cast<long long>(y_) + pixels); }
  void Shift(std::size_t firstBlock, std::size_t firstLink, int dx);
  void Justify(int free);
  void EndCell();
  void StartCell(int x, int align);

  // A reference, so the input must outlive the layouter, as it does inside LayoutRichText.
  const TRichLayoutInput& in_;
  TRichLayout out_;
  int h_ = 0, spaceWidth_ = 0;
  // x_ is the pen position, and pending_ is the space width waiting before the next block on the
  // line.
  int x_ = 0, y_ = 0, pending_ = 0;
  bool lineUsed_ = false;
  // The first block and link of the current line, so that alignment moves only that line.
  std::size_t lineBlock_ = 0, lineLink_ = 0;
  std::u16string word_;
  std::vector<std::uint32_t> colors_, hovers_, disabled_;
  std::vector<std::string> fonts_;
  std::vector<TTextAlignment> aligns_;
  bool table_ = false;
  // cellX_ is the x the current cell's tag gave; its content is aligned around that point.
  int cellX_ = 0, cellAlign_ = 0;  // 0 left, 1 centre, 2 right
  std::size_t cellBlock_ = 0, cellLink_ = 0;
};

TRichLayout TLayouter::Run() {
  const std::u16string_view t = in_.Text;
  std::size_t i = 0;
  while (i < t.size()) {
    const char16_t c = t[i];
    // "{{" and "}}" add one literal brace to the word; a lone "}" is plain text.
    const bool doubled = i + 1 < t.size() && t[i + 1] == c;
    if ((c == u'{' || c == u'}') && doubled) {
      word_ += c, i += 2;
      continue;
    }
    // A "{" with no later "}" is not a tag and joins the word as text.
    const std::size_t close = c == u'{' ? t.find(u'}', i + 1) : std::u16string_view::npos;
    if (close != std::u16string_view::npos) {
      // The word before a tag is placed first, so a colour tag affects only the text after it.
      FlushWord();
      const std::string tag = Utf16ToUtf8(t.substr(i + 1, close - i - 1));
      i = close + 1;
      // PlaceLink takes the text up to the next "{"; the closing "{/Link}" is then read as a tag
      // that nothing matches, so it is ignored.
      if (StartsWith(tag, "Link Action"))
        i = PlaceLink(tag, i);
      else
        Tag(tag);
      continue;
    }
    if (c == u' ') {
      FlushWord();
      // Spaces at the start of a line are dropped; each later space adds a space width, so two
      // spaces leave a gap two spaces wide.
      if (lineUsed_) pending_ = Sat(static_cast<long long>(pending_) + spaceWidth_);
    } else {
      word_ += c;
    }
    ++i;
  }
  // The last line is not justified.
  FlushWord();
  FinishLine(false);
  return std::move(out_);
}

void TLayouter::AddBlock(std::u16string_view text, int width) {
  // A block at the start of a line drops any pending space.
  if (!lineUsed_) pending_ = 0;
  TKavTextBlock b;
  b.Text.assign(text);
  b.X = Sat(static_cast<long long>(x_) + pending_);
  b.Y = y_;
  b.Color = colors_.back(), b.HoverColor = hovers_.back(), b.DisabledColor = disabled_.back();
  b.Alpha = in_.Alpha;
  b.FontName = fonts_.back();
  b.Width = width;
  // A block with space before it counts as one gap for Justify, however wide the space is.
  b.Spaces = pending_ > 0 ? 1 : 0;
  x_ = Sat(static_cast<long long>(b.X) + width);
  pending_ = 0;
  lineUsed_ = true;
  out_.Blocks.push_back(std::move(b));
}

// A word that does not fit goes to the next line; a word wider than a whole line is
// split where it overflows (at least one character per line).
void TLayouter::FlushWord() {
  if (word_.empty()) return;
  int w = Width(word_);
  const int area = in_.AreaWidth;
  // Wrapping happens only when the line already has content, and never in table mode. Example:
  // area 100, x_ 80, pending_ 5 and a word 20 wide give 105, so the word moves to the next line.
  if (!table_ && lineUsed_ && static_cast<long long>(x_) + pending_ + w > area) {
    FinishLine(true);
    Advance(h_ + in_.LineSpace);
  }
  // Example: area 50, ten characters 8 wide each (80 in all): the first 6 (48) fill one line, and
  // the remaining 4 (32) fit and end the loop.
  while (!table_ && !lineUsed_ && w > area && word_.size() > 1) {
    // Character widths add up, so the prefix that fits is found in one pass.
    std::size_t n = 1;
    int fits = Width(std::u16string_view(word_).substr(0, 1));
    while (n < word_.size()) {
      const int next = fits + Width(std::u16string_view(word_).substr(n, 1));
      if (next > area) break;
      fits = next, ++n;
    }
    AddBlock(std::u16string_view(word_).substr(0, n), fits);
    FinishLine(true);
    Advance(h_ + in_.LineSpace);
    word_.erase(0, n);
    w = Width(word_);
  }
  AddBlock(word_, w);
  word_.clear();
}

// The text up to the next "{" becomes the link, placed as one unit.
std::size_t TLayouter::PlaceLink(std::string_view tag, std::size_t at) {
  const std::u16string_view t = in_.Text;
  std::size_t end = t.find(u'{', at);
  if (end == std::u16string_view::npos) end = t.size();
  TRichLink link;
  link.Text.assign(t.substr(at, end - at));
  // "Link Action " is 12 characters, so "Link Action go()" gives the script "go()", and a bare tag
  // gives an empty script.
  link.Script = tag.size() > 12 ? std::string(tag.substr(12)) : std::string();
  link.Width = Width(link.Text);
  // A link wraps like a word but is never split.
  if (!table_ && lineUsed_ && static_cast<long long>(x_) + pending_ + link.Width > in_.AreaWidth) {
    FinishLine(true);
    Advance(h_ + in_.LineSpace);
  }
  if (!lineUsed_) pending_ = 0;
  link.X = Sat(static_cast<long long>(x_) + pending_);
  link.Y = y_;
  x_ = Sat(static_cast<long long>(link.X) + link.Width);
  pending_ = 0;
  lineUsed_ = true;
  out_.Links.push_back(std::move(link));
  // Parsing resumes at the "{" that ends the link text.
  return end;
}

void TLayouter::Shift(std::size_t firstBlock, std::size_t firstLink, int dx) {
  for (std::size_t k = firstBlock; k < out_.Blocks.size(); ++k)
    out_.Blocks[k].X = Sat(static_cast<long long>(out_.Blocks[k].X) + dx);
  for (std::size_t k = firstLink; k < out_.Links.size(); ++k)
    out_.Links[k].X = Sat(static_cast<long long>(out_.Links[k].X) + dx);
}

// The free width goes to the gaps between the line's blocks, the first gaps taking
// one pixel more; links move with the blocks to their left.
void TLayouter::Justify(int free) {
  int gaps = 0;
  // Example: free 7 over 3 gaps gives 7/3 = 2 each, and 7%3 = 1 extra for the first gap, so the
  // cumulative shifts are 3, 5 and 7.
  for (std::size_t k = lineBlock_; k < out_.Blocks.size(); ++k) gaps += out_.Blocks[k].Spaces;
  if (gaps == 0) return;
  std::vector<std::pair<int, int>> moves;  // (x before the move, shift)
  int shift = 0, gap = 0;
  for (std::size_t k = lineBlock_; k < out_.Blocks.size(); ++k) {
    TKavTextBlock& b = out_.Blocks[k];
    if (b.Spaces > 0) shift += free / gaps + (gap++ < free % gaps ? 1 : 0);
    moves.emplace_back(b.X, shift);
    b.X += shift;
  }
  for (std::size_t k = lineLink_; k < out_.Links.size(); ++k) {
    int linkShift = 0;
    // A link takes the shift of the last block whose X before the move is at or left of the link.
    for (const auto& [x, s] : moves)
      if (x <= out_.Links[k].X) linkShift = s;
    out_.Links[k].X += linkShift;
  }
}

void TLayouter::FinishLine(bool justify) {
  if (table_) {
    EndCell();
  } else if (lineUsed_) {
    // Free width is negative when a split character or table content overruns the area; no shift
    // is applied then.
    const int free = in_.AreaWidth - x_;
    switch (aligns_.back()) {
      case TTextAlignment::taCenter:
        if (free > 0) Shift(lineBlock_, lineLink_, free / 2);
        break;
      case TTextAlignment::taRight:
        if (free > 0) Shift(lineBlock_, lineLink_, free);
        break;
      case TTextAlignment::taJustify:
        if (justify && free > 0) Justify(free);
        break;
      case TTextAlignment::taLeft: break;
    }
  }
  // Right is taken after the alignment shifts, so it holds the final rightmost edge.
  for (std::size_t k = lineBlock_; k < out_.Blocks.size(); ++k)
    out_.Right = std::max(out_.Right, out_.Blocks[k].X + out_.Blocks[k].Width);
  for (std::size_t k = lineLink_; k < out_.Links.size(); ++k)
    out_.Right = std::max(out_.Right, out_.Links[k].X + out_.Links[k].Width);
  // A line with no content adds nothing to Lines or Height, although a break still moves y_ for
  // the lines after it.
  if (lineUsed_) {
    ++out_.Lines;
    out_.Height = y_ + h_;
  }
  x_ = pending_ = 0;
  lineUsed_ = false;
  lineBlock_ = out_.Blocks.size();
  lineLink_ = out_.Links.size();
  // In table mode each new line begins with a left-aligned cell at x 0.
  if (table_) StartCell(0, 0);
}

void TLayouter::EndCell() {
  const int width = x_ - cellX_;
  // For TCenter the tag's x is the cell's centre: content 40 wide at x 100 is moved to 80 through
  // 120; for TRight the x is the right edge.
  if (cellAlign_ == 1) Shift(cellBlock_, cellLink_, -width / 2);
  if (cellAlign_ == 2) Shift(cellBlock_, cellLink_, -width);
}

void TLayouter::StartCell(int x, int align) {
  cellX_ = x_ = x;
  pending_ = 0;
  cellAlign_ = align;
  cellBlock_ = out_.Blocks.size();
  cellLink_ = out_.Links.size();
}

bool TLayouter::AlignmentTag(std::string_view tag) {
  static constexpr std::pair<std::string_view, TTextAlignment> kNames[] = {
      {"Left", TTextAlignment::taLeft}, {"Center", TTextAlignment::taCenter},
      {"Right", TTextAlignment::taRight}, {"Justify", TTextAlignment::taJustify}};
  // A closing tag pops the top alignment, whichever alignment it names.
  const bool closing = !tag.empty() && tag.front() == '/';
  const std::string_view name = closing ? tag.substr(1) : tag;
  for (const auto& [word, alignment] : kNames) {
    if (name != word) continue;
    // A new line starts only when the current one has content, so consecutive alignment tags add
    // no blank lines.
    const bool used = lineUsed_;
    if (used) FinishLine(false);
    if (used) Advance(h_ + in_.LineSpace);
    if (!closing) aligns_.push_back(alignment);
    if (closing && aligns_.size() > 1) aligns_.pop_back();
    return true;
  }
  return false;
}

bool TLayouter::TableTag(std::string_view tag) {
  if (tag == "Table") {
    const bool used = lineUsed_;
    // FinishLine runs even on an empty line so that the line markers are reset before table mode
    // starts.
    FinishLine(false);
    if (used) Advance(h_ + in_.LineSpace);
    table_ = true;
    StartCell(0, 0);
    return true;
  }
  if (tag == "/Table") {
    if (table_) EndCell();
    table_ = false;
    return true;
  }
  static constexpr std::pair<std::string_view, int> kCells[] = {{"TLeft", 0}, {"TCenter", 1}, {"TRight", 2}};
  for (const auto& [word, align] : kCells) {
    // The word must be followed by a space, so "TLeft/" is not a cell tag.
    if (!StartsWith(tag, word) || tag.size() == word.size() || tag[word.size()] != ' ') continue;
    const std::optional<std::int32_t> x = TagNumber(tag, word.size());
    // A cell tag without a number is consumed and changes nothing.
    if (!x) return true;
    if (table_) EndCell();
    StartCell(std::clamp<int>(*x, -(1 << 20), 1 << 20), align);
    // The row is marked as used, so it counts as a line even when the cell stays empty.
    lineUsed_ = true;
    return true;
  }
  return false;
}

void TLayouter::Tag(std::string_view tag) {
  auto push = [](std::vector<std::uint32_t>& stack, std::optional<std::int32_t> v) {
    // A missing number pushes a copy of the top entry, so the matching pop still balances.
    stack.push_back(v ? static_cast<std::uint32_t>(*v) : stack.back());
  };
  auto pop = [](auto& stack) {
    if (stack.size() > 1) stack.pop_back();
  };
  // These are checked before "$", which they contain. substr keeps the "$", so "MO$FF" passes
  // "$FF" to ParseInt.
  if (StartsWith(tag, "MO$")) return push(hovers_, ParseInt(tag.substr(2)));
  if (tag == "/MO$") return pop(hovers_);
  if (StartsWith(tag, "D$")) return push(disabled_, ParseInt(tag.substr(1)));
  if (tag == "/D$") return pop(disabled_);
  // A plain colour tag sets both the text and hover colours, and "/$" pops both.
  if (StartsWith(tag, "$")) {
    push(colors_, ParseInt(tag));
    return push(hovers_, ParseInt(tag));
  }
  if (tag == "/$") return pop(colors_), pop(hovers_);
  if (StartsWith(tag, "Font ")) {
    const std::string_view rest = Trim(tag.substr(5));
    // Only the first word after "Font " is kept; it is recorded in the blocks, while measuring
    // still uses in_.Font.
    fonts_.emplace_back(rest.substr(0, rest.find(' ')));
    return;
  }
  // Any tag that starts with "/F" pops the font.
  if (StartsWith(tag, "/F")) return pop(fonts_);
  if (AlignmentTag(tag) || TableTag(tag)) return;
  if (tag == "BR/" || (StartsWith(tag, "BR ") && tag.back() == '/')) {
    const std::optional<std::int32_t> n = tag == "BR/" ? std::optional<std::int32_t>(h_ + in_.LineSpace)
                                                         : TagNumber(tag, 2);
    // The line before a break is not justified; "BR n/" moves down n pixels, clamped to plus or
    // minus 2^16, in place of one line.
    FinishLine(false);
    Advance(n ? std::clamp(*n, -(1 << 16), 1 << 16) : h_ + in_.LineSpace);
    return;
  }
  if (StartsWith(tag, "HR ")) {
    const std::optional<std::int32_t> n = TagNumber(tag, 2);
    const int gap = n ? std::clamp(*n, -(1 << 16), 1 << 16) : 0;
    // The gap is added to the last block only if that block is on the current line; the pen moves
    // right either way and the line counts as used.
    if (!out_.Blocks.empty() && out_.Blocks.size() > lineBlock_) out_.Blocks.back().TrailingGap += gap;
    x_ = Sat(static_cast<long long>(x_) + gap);
    lineUsed_ = true;
  }
}

}  // namespace

TRichLayout LayoutRichText(const TRichLayoutInput& input) {
  // No font means there is nothing to measure with, so the layout is empty.
  if (input.Font == nullptr) return {};
  return TLayouter(input).Run();
}

}  // namespace kav
