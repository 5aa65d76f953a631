#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTimer>

#include <cstdio>
#include <string>

#include "app/MessageDialog.h"
#include "app/Startup.h"
#include "catchlog/JournalAtOpen.h"
#include "catchlog/Utarnwick.h"
#include "pictures/JpegDecoder.h"
#include "platform/MessageText.h"

// The whole program with a scripted session, for the tests that end a run from outside:
//   end_of_run_child DATA-FILE SCRIPT
// opens DATA-FILE once the window is first painted, then follows SCRIPT: "changes" adds two
// entries and deletes the second; "nothing" changes nothing; "box" changes as "changes" does,
// then opens a confirmation box and prints its result once it has closed; "journal" settles
// the data file's crash journal as the open does, and prints "settled" when that is done. It
// prints "ready" when the session is where the test wants it (for "journal", once a box of
// the open is up), and goes on running until it is told to end. "decoding" changes as
// "changes" does, then keeps the event loop busy decoding a progressive JPEG over and over
// until a decoding is given up, and prints "abandoned".
namespace {

std::string ProgressiveJpeg() {
  QImage image(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * y) & 0xFF));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.write(image);
  return bytes.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = argv[1];
  const std::string script = argv[2];
  return RunTarnwick(argc, argv, [&] {
    RecordStore& store = frmTarnwick->cdsFish;
    store.Close();
    store.SetFileName(path);
    store.Open();
    if (script == "journal") {
      QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
      });
      SettleJournal(frmTarnwick->journal, store);
      std::puts("settled");
      std::fflush(stdout);
      return;
    }
    if (script != "nothing") {
      for (const char* name : {"iwana", "yamame"}) {
        store.Append();
        store.SetFieldText("Name", name);
        store.Post();
        store.AcceptAllChanges();
      }
      store.Delete();
      store.AcceptAllChanges();
    }
    const std::string picture = script == "decoding" ? ProgressiveJpeg() : std::string();
    std::puts("ready");
    std::fflush(stdout);
    if (script == "decoding") {
      while (!DecodeJpeg(picture).abandoned) {
      }
      std::puts("abandoned");
      std::fflush(stdout);
    }
    if (script == "box") {
      const DialogResult result =
          ShowMessageDialog(Cp932("データを削除してもよろしいですか？"), DialogKind::Confirmation,
                            {DialogButton::Yes, DialogButton::No});
      std::printf("%d\n", static_cast<int>(result));
      std::fflush(stdout);
    }
  });
}
