#pragma once

#include <QString>

class QMimeData;

namespace kalupa {

// What a drop onto the window brings.
enum class DropKind {
    Text,       // no file: the text goes in where it is dropped
    TableFile,  // a local file the window opens as "Otevřít..." opens it
    OtherFile,  // a file of no kind the window opens: refused
};

struct Drop {
    DropKind kind = DropKind::Text;
    QString path;  // the local file of a TableFile drop
};

// The first file of a drop decides; a table file is a local .txt, .csv, .htm
// or .html file (any letter case).
Drop ClassifyDrop(const QMimeData& data);

}  // namespace kalupa
