/*
 * Runs the open and save dialogs as coroutines: each call makes its own window-modal dialog, sets
 * it up, awaits the answer through run() and turns the chosen path into a result, or into nothing
 * when there is no choice. The folder of the last accepted file is shared by the whole program, so
 * the next dialog starts there.
 */
#include "platform/ui/native_file_dialogs.h"

#include "platform/ui/dialog_finished.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

namespace tessaly {

namespace {

// "*.csv *.CSV ...": names on disk may be in either case where the file system tells them apart.
QString name_filter(const std::vector<std::string>& extensions) {
    // Given "csv", this yields "*.csv *.CSV", and on Windows just "*.csv".
    QStringList patterns;
    for (const std::string& e : extensions) {
        const QString extension = QString::fromStdString(e);
        patterns << "*." + extension.toLower();
#ifndef Q_OS_WIN
        patterns << "*." + extension.toUpper();
#endif
    }
    return patterns.join(' ');
}

std::filesystem::path path_of(const QString& file) {
    // Goes through UTF-16 because on Windows a narrow string would be read in the system's code
    // page and could lose characters.
    const std::u16string wide = file.toStdU16String();
    return std::filesystem::path(wide);
}

class NativeFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<OpenedFile>> openFile(std::vector<std::string> extensions) override {
        QPointer<QFileDialog> dialog = make(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setDirectory(file_dialog_folder());
        // With no extensions the dialog keeps its default filter.
        if (!extensions.empty()) dialog->setNameFilter(name_filter(extensions));
        std::optional<QString> chosen = co_await run(dialog);
        if (!chosen) co_return std::nullopt;
        co_return opened_local_file(path_of(*chosen));
    }

    QCoro::Task<std::optional<std::string>> saveFile(std::string suggestedName) override {
        QPointer<QFileDialog> dialog = make(QFileDialog::AcceptSave);
        const QString name = QString::fromStdString(suggestedName);
        // The text after the last dot: "report.final.csv" gives "csv", while "report" and
        // "report." give nothing and leave the dialog without suffix or filter.
        const QString suffix = name.contains('.') ? name.section('.', -1) : QString();
        if (!suffix.isEmpty()) {
            dialog->setDefaultSuffix(suffix);
            dialog->setNameFilter(name_filter({suffix.toStdString()}));
        }
        dialog->setDirectory(file_dialog_folder());
        dialog->selectFile(name);
        std::optional<QString> chosen = co_await run(dialog);
        if (!chosen) co_return std::nullopt;
        co_return chosen->toStdString();
    }

private:
    static QPointer<QFileDialog> make(QFileDialog::AcceptMode mode) {
        // The owner window may delete the dialog while it is awaited, so it is handed around as a
        // QPointer.
        auto* dialog = new QFileDialog(dialog_owner());
        dialog->setAcceptMode(mode);
        dialog->setWindowModality(Qt::WindowModal);
        return dialog;
    }

    // Opens the dialog and waits for its answer (also one given inside open(), as a system dialog
    // may); the path chosen, or nothing. The dialog is deleted only after its answer has been read.
    static QCoro::Task<std::optional<QString>> run(QPointer<QFileDialog> dialog) {
        const int result = co_await open_and_wait(dialog.data());
        // The dialog went away with its parent during the wait; that counts as no choice.
        if (!dialog) co_return std::nullopt;
        const QStringList files = dialog->selectedFiles();
        // Comes before the check of the answer, so that a cancelled dialog is released too.
        dialog->deleteLater();
        if (result != QDialog::Accepted || files.isEmpty()) co_return std::nullopt;
        remember_file_dialog_choice(files.front());
        co_return QString(files.front());
    }
};

} // namespace

namespace {
QString& remembered_folder() {
    // Empty until a first file has been chosen.
    static QString folder;
    return folder;
}
} // namespace

void remember_file_dialog_choice(const QString& chosenFile) {
    // "/data/in/x.csv" is remembered as "/data/in".
    remembered_folder() = QFileInfo(chosenFile).absolutePath();
}

QString file_dialog_folder() {
    // Checked at each call, since the folder may have been removed since it was remembered.
    if (const QString& last = remembered_folder(); !last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

std::unique_ptr<FileDialogs> make_native_file_dialogs() {
    return std::make_unique<NativeFileDialogs>();
}

} // namespace tessaly
