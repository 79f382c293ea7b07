// A window that drags the items named on its command line when the mouse
// is pressed on it, as a file manager does, prints what the target did with
// them ("copy", "link", "move" or "refused") and ends soon after.
//
// Usage: drag_source ITEM...   (an ITEM with "://" is a URL, else a path)

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class DragSource final : public QLabel {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("Drag source"));
    setText(QStringLiteral("Drag me"));
    setAlignment(Qt::AlignCenter);
    setFixedSize(160, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    drag->setMimeData(mime);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    const char* said = done == Qt::CopyAction   ? "copy"
                       : done == Qt::LinkAction ? "link"
                       : done == Qt::MoveAction ? "move"
                                                : "refused";
    std::printf("%s\n", said);
    std::fflush(stdout);
    // The target asks for the items only once they are dropped, so the
    // source must stay to answer.
    QTimer::singleShot(2000, [] { QApplication::quit(); });
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QList<QUrl> urls;
  for (const QString& item : QApplication::arguments().mid(1)) {
    urls << (item.contains(QStringLiteral("://")) ? QUrl(item) : QUrl::fromLocalFile(item));
  }
  DragSource source(urls);
  source.move(40, 40);
  source.show();
  return QApplication::exec();
}
