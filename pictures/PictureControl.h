#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pictures/LoadedPicture.h"
#include "pictures/PictureGeometry.h"

class PictureControl;

// The picture a control owns: empty, or one picture read from a file.
class OwnedPicture {
 public:
  explicit OwnedPicture(PictureControl& control) : control_(control) {}
  OwnedPicture(const OwnedPicture&) = delete;
  OwnedPicture& operator=(const OwnedPicture&) = delete;

  // Replaces the picture with the one read from `path` and repaints. On a failure (the
  // messages of the picture loader) the picture stays exactly as it was.
  void LoadFromFile(std::string_view path);
  // Releases the picture; the control becomes empty and repaints.
  void Clear();

  bool Empty() const { return !picture_; }
  // The path of the file shown (CP932); empty when empty.
  const std::string& FilePath() const { return filePath_; }
  // In pixels; 0 x 0 when empty.
  int Width() const;
  int Height() const;

 private:
  friend class PictureControl;

  PictureControl& control_;
  std::unique_ptr<LoadedPicture> picture_;
  std::string filePath_;
};

// A rectangular area that shows one picture within its bounds. Where the picture does not
// cover it, the control is see-through: the panel behind it (its face and caption) shows.
// A screen reader finds it as an image named after the file it shows, or after the panel's
// caption while it is empty.
class PictureControl : public QWidget {
  Q_OBJECT

 public:
  explicit PictureControl(QWidget* parent = nullptr);

  OwnedPicture& Picture() { return picture_; }
  const OwnedPicture& Picture() const { return picture_; }

  // Each switch is off at first; a change re-lays out and repaints at once.
  bool Stretch() const { return fit_.stretch; }
  void SetStretch(bool on);
  bool Proportional() const { return fit_.proportional; }
  void SetProportional(bool on);
  bool Center() const { return fit_.center; }
  void SetCenter(bool on);
  // When on, a newly loaded picture of some size asks the control to take that size; a
  // control that fills its parent gets the parent's size back at once.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on) { autoSize_ = on; }

  // From now on the control fills its parent less `inset` pixels on every side (the panel's
  // bevel): whenever the parent is resized and whenever a picture asks for another size.
  void FillParent(int inset);

  // Where the picture is drawn now, in the control's coordinates.
  QRect DestinationRect() const;

  void SetOnDoubleClick(std::function<void()> handler) { onDoubleClick_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class OwnedPicture;

  void PictureReplaced();
  void SetFit(bool PictureFit::*which, bool on);
  void AlignToParent();

  OwnedPicture picture_{*this};
  PictureFit fit_;
  bool autoSize_ = false;
  std::optional<int> fillInset_;
  std::function<void()> onDoubleClick_;
};
