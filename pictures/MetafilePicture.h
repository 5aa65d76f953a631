#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string_view>

#include "pictures/LoadedPicture.h"
#include "platform/ByteBuffer.h"

// A metafile (either extension): an enhanced metafile or a placeable one, told apart by the
// content, kept as its records. It is played once for each place and size it is drawn at,
// into an image that repaints at that place and size reuse.
class MetafilePicture : public LoadedPicture {
 public:
  // Fails with "メタファイルが不正です" for anything else, and with
  // "ストリームからの読み込みエラー" when the bytes end before the placeable header.
  explicit MetafilePicture(ByteBuffer file);

  QSize Size() const override { return size_; }
  // Played into the rectangle shortened by one pixel at the right and at the bottom.
  void Draw(QPainter& painter, const QRect& destination) const override;

 private:
  void Play(QPainter& painter, const QRectF& target) const;

  ByteBuffer records_;
  bool enhanced_ = false;
  QSize size_;
  // The last playing: the visible part of the destination, in device pixels, with the
  // records drawn in it where they paint and see-through elsewhere.
  mutable QImage played_;
  mutable QRect playedDestination_, playedPart_;
};

// How many times this process has played a metafile's records: a repaint must not play again.
std::uint64_t MetafilePlayingsSoFar();
