#pragma once
// Bank statements in OFX (SGML or XML) and OFC files: the values of a fixed set of known tags, read
// wherever the tags stand (one a line, several on a line or the whole body on one), with or without
// closing tags, never validating the file against either standard. Each value is kept exactly as
// the file writes it (amounts with their sign and decimal point).
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class QObject;

// One statement transaction.
struct TOFXItem {
    QString MovType;      // "C" credit, "D" debit, "OTHER"
    QDate MovDate;        // posting date
    QString Value;        // as written, e.g. "-150.00"
    QString ID;
    QString Document;
    QString Description;
};

class TOFXReader {
public:
    explicit TOFXReader(QObject* AOwner = nullptr);
    ~TOFXReader();
    TOFXReader(const TOFXReader&) = delete;
    TOFXReader& operator=(const TOFXReader&) = delete;

    // The largest file read.
    static constexpr qint64 TamanhoMaximo = 32LL * 1024 * 1024;

    QString OFXFile;
    QString BankID;
    QString BranchID;
    QString AccountID;
    QString AccountType;
    QString FinalBalance;
    // The file ended inside a transaction block: the last item is kept as far as it went.
    bool Incompleto = false;

    // Reads OFXFile: true when it holds an "<OFX>" or "<OFC>" tag (a file over TamanhoMaximo is not
    // read and gives false). Throws "File not found!" for a missing file; an error naming the line
    // and the value for a posting date that is no calendar date (the items read before stay); and
    // an error naming the file and the line of a transaction that ends without its amount or its
    // posting date (then no item stays: a statement missing one is not reconciled in part).
    bool Import();
    int Count() const { return int(m_itens.size()); }
    const TOFXItem& Get(int iIndex) const { return *m_itens.at(iIndex); }

    // The text of a file's bytes: UTF-8 or UTF-16 after a byte-order mark, else Windows-1252.
    static QString Decodificar(const QByteArray& dados);

private:
    std::vector<std::unique_ptr<TOFXItem>> m_itens;
};
