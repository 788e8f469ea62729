/*
 * Writes a PDF from memory to a temporary file, runs a poppler tool on it and turns the printed
 * output into text, fields or font entries. The three readers all go through run_pdf_tool, marking
 * the place of the file's path with "{pdf}". Problems are recorded as non-fatal test failures, so
 * a caller goes on and gets what could be read, possibly nothing.
 */
#include "tests/exchange/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::test {

ToolResult run_pdf_tool(const QString& tool, QStringList arguments, const std::string& pdf) {
    ToolResult result;
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing: scripts/setup.sh installs poppler-utils";
        return result;
    }
    // Removes the folder and the PDF when the function returns, so the tool must have finished by
    // then.
    QTemporaryDir dir;
    QString path = dir.filePath("document.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(pdf.data(), qint64(pdf.size())) != qint64(pdf.size())) {
        ADD_FAILURE() << "could not write " << path.toStdString();
        return result;
    }
    // Flushes the buffered bytes; the tool could otherwise find a file cut short.
    file.close();
    for (QString& a : arguments)
        if (a == "{pdf}") a = path;
    QProcess process;
    process.start(program, arguments);
    // Gives the tool one minute; a program that can't be started ends here too.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << tool.toStdString() << " did not finish";
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(result.exitCode, 0) << tool.toStdString() << ": " << result.err.toStdString();
    return result;
}

QString pdf_text(const std::string& pdf, int first, int last) {
    QStringList args{"-layout", "-enc", "UTF-8"};
    if (first > 0) args << "-f" << QString::number(first);
    if (last > 0) args << "-l" << QString::number(last);
    // The dash as output name sends the text to standard output.
    args << "{pdf}"
         << "-";
    return run_pdf_tool("pdftotext", args, pdf).out.normalized(QString::NormalizationForm_KC);
}

std::map<std::string, std::string> pdf_info(const std::string& pdf) {
    std::map<std::string, std::string> out;
    ToolResult r = run_pdf_tool("pdfinfo", {"{pdf}"}, pdf);
    for (const QString& line : r.out.split('\n')) {
        // Splits at the first colon only, since values such as times hold colons themselves.
        qsizetype colon = line.indexOf(':');
        if (colon > 0) out[line.left(colon).toStdString()] = line.mid(colon + 1).trimmed().toStdString();
    }
    return out;
}

std::vector<PdfFontEntry> pdf_fonts(const std::string& pdf) {
    std::vector<PdfFontEntry> out;
    ToolResult r = run_pdf_tool("pdffonts", {"{pdf}"}, pdf);
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // name, type (may hold blanks), encoding, emb, sub, uni, object, generation
    static const QRegularExpression row(R"(^(\S+)\s+.*\s(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    // The first two lines are the column headings and the dashes under them.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QRegularExpressionMatch m = row.match(lines[i]);
        if (!m.hasMatch()) continue;
        QString name = m.captured(1);
        if (name.size() > 7 && name[6] == '+') name = name.mid(7); // ABCDEF+Name
        // Group 3, the subset flag, is left out.
        out.push_back({name.toStdString(), m.captured(2) == "yes", m.captured(4) == "yes"});
    }
    return out;
}

} // namespace tessaly::test
