#pragma once

#include <string>

namespace bench {

// A placeable metafile of about 1 MB: one pen 32,000 logical units wide, then about 71,000
// ellipses drawn with it over the whole frame.
std::string WidePenPlaceableMetafile();

// A placeable metafile of about 1 MB of short texts, one character each, in a font 40 logical
// units tall, spread over the frame.
std::string TextFloodPlaceableMetafile();

// An enhanced metafile of about 1 MB: one pen 2e9 pixels wide, then about 41,000 ellipses
// drawn with it over the whole frame.
std::string WidePenEnhancedMetafile();

}  // namespace bench
