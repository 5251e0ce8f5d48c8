#pragma once
// Lays out rich-label text: words placed one after another and wrapped at the text
// area's width, with markup tags in braces ("{{" and "}}" are literal braces):
//   {$n} {/$}          text and hover colour (n as integers are written: "$0000FF")
//   {MO$n} {/MO$}      hover colour          {D$n} {/D$}   disabled colour
//   {Font name rest} {/F...}                 font name recorded in the blocks
//   {Left} {Center} {Right} {Justify} and their closing tags: paragraph alignment
//   {BR/} {BR n/}      line break of one font height / of n pixels
//   {HR n/}            n pixels of horizontal space
//   {Table} {/Table}   table mode; {TLeft x/} {TCenter x/} {TRight x/} start a cell
//   {Link Action script}text{/Link}   a clickable link running `script`
// Unknown tags are ignored. All text is measured with one font.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/KavInterfaceTypes.h"
#include "engine/ui/KavLabel.h"

namespace kav {

class TKavFont;

struct TRichLink {
  std::u16string Text;
  std::string Script;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
};

struct TRichLayoutInput {
  std::u16string_view Text;
  const TKavFont* Font = nullptr;
  int AreaWidth = 0;
  int LineSpace = 0;
  TTextAlignment Alignment = TTextAlignment::taLeft;
  std::uint32_t Color = 0, HoverColor = 0, DisabledColor = 0;
  std::uint8_t Alpha = 255;
  std::string FontName;
};

struct TRichLayout {
  std::vector<TKavTextBlock> Blocks;  // positions relative to the text's origin
  std::vector<TRichLink> Links;
  int Height = 0;  // from the first line's top to the last line's bottom
  int Lines = 0;
  int Right = 0;   // rightmost edge of any block or link
};

TRichLayout LayoutRichText(const TRichLayoutInput& input);

}  // namespace kav
