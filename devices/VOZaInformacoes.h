#pragma once
// A named text value with typed views, and an owning ordered list of them. The fiscal components
// keep the answers of their commands in such a list; the card-payment exchange files are read and
// written through single values.
#include <Decimal.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>
#include <vector>

class TVOZaInformacao {
public:
    TVOZaInformacao() = default;
    explicit TVOZaInformacao(const QString& ANome) : Nome(ANome) {}

    // Decimals of AsFloat; a negative number is stored as its absolute value.
    int FloatDecimalDigits() const { return m_floatDecimalDigits; }
    void SetFloatDecimalDigits(int AValue);

    QString Nome;

    // Every view reads from and writes to the stored text; a text that does not convert reads as
    // 0 (an invalid date or time), and writing 0 stores the empty text.
    QString AsString() const { return m_valor; }
    void SetAsString(const QString& AValue) { m_valor = AValue; }

    int AsInteger() const;
    void SetAsInteger(int AValue);

    // Digits without separators, FloatDecimalDigits of them decimals: "150" is 1.50 with 2.
    plat::Decimal AsFloat() const;
    void SetAsFloat(const plat::Decimal& AValue);

    // "DDMMYYYY"
    QDate AsDate() const;
    void SetAsDate(const QDate& AValue);
    // "HHNNSS"; midnight is 0 and stores the empty text.
    QTime AsTime() const;
    void SetAsTime(const QTime& AValue);
    // "DDMMHHNNSS", of the current year.
    QDateTime AsTimeStamp() const;
    void SetAsTimeStamp(const QDateTime& AValue);
    // "YYYYMMDDHHNNSS"
    QDateTime AsTimeStampSQL() const;
    void SetAsTimeStampSQL(const QDateTime& AValue);

    // Bytes below 32 or above 127 as "\xHH".
    QByteArray AsBinary() const;
    void SetAsBinary(const QByteArray& AValue);

private:
    int m_floatDecimalDigits = 2;
    QString m_valor;
};

class TVOZaInformacoes {
public:
    TVOZaInformacoes() = default;
    TVOZaInformacoes(const TVOZaInformacoes&) = delete;
    TVOZaInformacoes& operator=(const TVOZaInformacoes&) = delete;

    // A new empty value appended to the list.
    TVOZaInformacao* New();
    // Appends and returns the index.
    int Add(std::unique_ptr<TVOZaInformacao> AValue);
    void Insert(int AIndex, std::unique_ptr<TVOZaInformacao> AValue);
    TVOZaInformacao* Items(int AIndex) const;
    // Replaces (and frees) the value at the index.
    void SetItems(int AIndex, std::unique_ptr<TVOZaInformacao> AValue);
    void Delete(int AIndex);
    void Clear();
    int Count() const { return int(m_itens.size()); }

    // The first value of that name, ignoring case; nullptr when none.
    TVOZaInformacao* FindFieldByName(const QString& AName) const;
    // The same, raising "Campo "<name>" não encontrado." when there is none.
    TVOZaInformacao* FieldByName(const QString& AName) const;
    TVOZaInformacao* GetFields(const QString& AName) const { return FieldByName(AName); }
    TVOZaInformacao* operator[](const QString& AName) const { return FieldByName(AName); }
    bool FieldExists(const QString& AName) const { return FindFieldByName(AName) != nullptr; }
    // Finds the value by name (creating it, named as written here, when absent) and stores the text.
    TVOZaInformacao* AddField(const QString& AName, const QString& AValue);

    // "name=text" lines, CR LF, Windows-1252; empty texts are left out and a repeated name (in any
    // case) keeps one line, at its first place, with the last text.
    void SaveToFile(const QString& AFileName) const;
    // Clears the list, then AddField for every line.
    void LoadFromFile(const QString& AFileName);

private:
    std::vector<std::unique_ptr<TVOZaInformacao>> m_itens;
};
