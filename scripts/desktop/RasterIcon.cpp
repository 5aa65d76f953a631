// Draws the application's SVG icon into PNG files of the sizes window managers and task bars
// ask for, at build time, so that the program needs no SVG library. It reads the few SVG
// elements the icon is made of (rect, circle, path with absolute M, L, C and Z) and refuses
// anything else, so that a changed icon fails the build instead of drawing wrong.
//
//   raster_icon ICON.svg OUTPUT-FOLDER SIZE...   writes OUTPUT-FOLDER/tarnwick-SIZE.png

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One drawable element: its outline in viewBox units, with fill and stroke colours where an
// invalid colour means that part is not painted.
struct Shape {
  QPainterPath path;
  QColor fill;  // invalid: not filled
  QColor stroke;
  double strokeWidth = 1;
};

// A missing or empty attribute gives the default, while text that is not a number throws, so a
// typo in the icon fails the build.
double Number(const QXmlStreamAttributes& attributes, const char* name, double otherwise = 0) {
  const QStringView text = attributes.value(QLatin1String(name));
  if (text.isEmpty()) return otherwise;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) throw std::runtime_error(std::string("not a number in ") + name);
  return value;
}

// Missing, empty and none all give an invalid colour (nothing painted); any text QColor cannot
// parse throws.
QColor Paint(const QXmlStreamAttributes& attributes, const char* name) {
  const QString text = attributes.value(QLatin1String(name)).toString();
  if (text.isEmpty() || text == QLatin1String("none")) return {};
  const QColor colour = QColor::fromString(text);
  if (!colour.isValid()) throw std::runtime_error("unknown colour " + text.toStdString());
  return colour;
}

// Path data with absolute M, L, C and Z only.
QPainterPath PathData(const QString& data) {
  // Commas become spaces and each command letter gets spaces around it, so M10,20L30 40 splits
  // into M, 10, 20, L, 30, 40.
  QString spaced = data;
  spaced.replace(QLatin1Char(','), QLatin1Char(' '));
  for (const QChar command : {u'M', u'L', u'C', u'Z'})
    spaced.replace(command, QString(QLatin1Char(' ')) + command + QLatin1Char(' '));
  const QStringList tokens = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QPainterPath path;
  QChar command;
  std::vector<double> numbers;
  // Checks that the numbers gathered since the last command are exactly as many as it takes, then
  // empties the list; implicit repeats such as M 0 0 10 10 therefore throw.
  const auto take = [&](std::size_t count) {
    if (numbers.size() != count) throw std::runtime_error("wrong number count in path data");
    numbers.clear();
  };
  const auto flush = [&] {
    if (command == u'M') {
      // The numbers are copied first because take empties the list before they are used.
      const auto n = numbers;
      take(2);
      path.moveTo(n[0], n[1]);
    } else if (command == u'L') {
      const auto n = numbers;
      take(2);
      path.lineTo(n[0], n[1]);
    } else if (command == u'C') {
      const auto n = numbers;
      take(6);
      path.cubicTo(n[0], n[1], n[2], n[3], n[4], n[5]);
    } else if (command == u'Z') {
      take(0);
      path.closeSubpath();
    } else if (!numbers.empty()) {
      throw std::runtime_error("numbers before the first path command");
    }
  };
  for (const QString& token : tokens) {
    // A lone letter ends the previous command; lowercase and other letters are refused here, and a
    // letter stuck to digits, such as m10, fails as a number below.
    if (token.size() == 1 && token[0].isLetter()) {
      flush();
      command = token[0];
      if (!QStringLiteral("MLCZ").contains(command))
        throw std::runtime_error("unsupported path command " + token.toStdString());
      continue;
    }
    bool ok = false;
    numbers.push_back(token.toDouble(&ok));
    if (!ok) throw std::runtime_error("not a number in path data: " + token.toStdString());
  }
  // The last command has no letter after it, so it is flushed here.
  flush();
  return path;
}

struct Icon {
  QRectF viewBox;
  std::vector<Shape> shapes;
};

Icon ReadIcon(const QString& file) {
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the icon");
  QXmlStreamReader xml(&input);
  Icon icon;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QStringView name = xml.name();
    const QXmlStreamAttributes attributes = xml.attributes();
    if (name == QLatin1String("svg")) {
      // The viewBox must be four space-separated numbers, e.g. 0 0 64 64.
      const QStringList box = attributes.value(QLatin1String("viewBox"))
                                  .toString()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (box.size() != 4) throw std::runtime_error("the icon needs a viewBox");
      icon.viewBox =
          QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
      continue;  // its children follow
    }
    Shape shape;
    if (name == QLatin1String("rect")) {
      const double radius = Number(attributes, "rx");
      shape.path.addRoundedRect(Number(attributes, "x"), Number(attributes, "y"),
                                Number(attributes, "width"), Number(attributes, "height"), radius,
                                Number(attributes, "ry", radius));
    } else if (name == QLatin1String("circle")) {
      const double r = Number(attributes, "r");
      shape.path.addEllipse(QPointF(Number(attributes, "cx"), Number(attributes, "cy")), r, r);
    } else if (name == QLatin1String("path")) {
      shape.path = PathData(attributes.value(QLatin1String("d")).toString());
    } else {
      // Any other element, a g or a title among them, stops the build.
      throw std::runtime_error("unsupported element " + name.toString().toStdString());
    }
    // A missing fill paints black while a missing stroke paints nothing, as in SVG.
    shape.fill = attributes.hasAttribute(QLatin1String("fill")) ? Paint(attributes, "fill")
                                                                : QColor(Qt::black);
    shape.stroke = Paint(attributes, "stroke");
    shape.strokeWidth = Number(attributes, "stroke-width", 1);
    icon.shapes.push_back(shape);
    // Child elements of a shape are skipped, so the next start tag read is a sibling.
    xml.skipCurrentElement();
  }
  if (xml.hasError()) throw std::runtime_error(xml.errorString().toStdString());
  // An icon without a positive viewBox width and height, or without any shape, is refused.
  if (icon.viewBox.isEmpty() || icon.shapes.empty()) throw std::runtime_error("an empty icon");
  return icon;
}

QImage Draw(const Icon& icon, int size) {
  // Filling the premultiplied image with transparent leaves every pixel outside the shapes
  // see-through.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaling before translating maps the viewBox top left to the image corner and its size to the
  // image size: a 64 unit viewBox drawn at 32 pixels scales by 0.5.
  painter.scale(size / icon.viewBox.width(), size / icon.viewBox.height());
  painter.translate(-icon.viewBox.topLeft());
  for (const Shape& shape : icon.shapes) {
    painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
    painter.setPen(shape.stroke.isValid() ? QPen(shape.stroke, shape.strokeWidth)
                                          : QPen(Qt::NoPen));
    painter.drawPath(shape.path);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: raster_icon ICON.svg OUTPUT-FOLDER SIZE...\n");
    return 2;
  }
  try {
    const Icon icon = ReadIcon(QString::fromLocal8Bit(argv[1]));
    for (int i = 3; i < argc; ++i) {
      // stoi throws for text that does not start with a number, and the catch below reports it.
      const int size = std::stoi(argv[i]);
      // The file name keeps the argument as typed, so 048 draws 48 pixels but is saved under a
      // name ending -048.png.
      const std::string path = std::string(argv[2]) + "/tarnwick-" + argv[i] + ".png";
      if (!Draw(icon, size).save(QString::fromLocal8Bit(path.c_str()), "PNG"))
        throw std::runtime_error("cannot write " + path);
    }
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "raster_icon: %s\n", failure.what());
    return 1;
  }
}
