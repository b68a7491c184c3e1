#pragma once
// One frame of the V&SPague manager's TCP dialect: lines name="value" (CR LF between them) in
// Windows-1252. An answer ends with a 16-byte terminator (not part of the frame) and may hold line
// breaks inside its values; a line break ends a parameter only right after a closing quote. Inside
// the lines a byte below 32 or above 127 is kept as "\xHH", turned back into the byte when a value
// is read and when the request is sent. No socket and no widgets here.
#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TVOZaTEFDVeSPagueCmd {
public:
    QStringList Params;

    void Clear();

    void AddParamString(const QString& AParam, const QString& AValor);
    void AddParamInteger(const QString& AParam, long long AValor);
    void AddParamDouble(const QString& AParam, const plat::Decimal& AValor);
    // Type D: "yyyy-mm-dd"; H or T: "hh:nn:ss.zzz"; any other: both, a blank between them.
    void AddParamDateTime(const QString& AParam, const QDateTime& AValor, QChar ATipo = QLatin1Char('D'));
    void AddParamStrings(const QString& AParam, const QStringList& AValores);

    QString GetParamString(const QString& AParam) const;
    long long GetParamInteger(const QString& AParam) const;
    plat::Decimal GetParamDouble(const QString& AParam) const;
    QDateTime GetParamDateTime(const QString& AParam) const;
    QStringList GetParamStrings(const QString& AParam) const;

    QString Servico() const { return GetParamString(QStringLiteral("servico")); }
    // Starts a new command: empties the frame, next sequence, "retorno" 1 and the service.
    void SetServico(const QString& AServico);
    int Sequencial() const;
    void SetSequencial(int AValor);
    int Retorno() const;
    void SetRetorno(int AValor);
    bool IsColeta() const { return m_isColeta; }
    void SetIsColeta(bool v) { m_isColeta = v; }

    // The request as sent (Windows-1252, escapes made bytes, CR LF after every line).
    QByteArray FrameEnvio() const;
    // Parses an answer frame (without its terminator).
    void SetFrameEnvio(const QByteArray& AFrame);

    // The texts of the dialect, usable without a frame.
    static QString ValorParaTexto(const plat::Decimal& AValor);
    static plat::Decimal TextoParaValor(const QString& ATexto);
    static QDateTime TextoParaDataHora(const QString& ATexto);
    static QString DataHoraParaTexto(const QDateTime& AValor, QChar ATipo);
    // "\xHH" (exactly two hexadecimal digits) made bytes; any other backslash stays.
    static QByteArray Desescapar(const QByteArray& ATexto);
    // Every byte below 32 or above 127 as "\xHH" (upper-case digits).
    static QByteArray Escapar(const QByteArray& ABytes);
    // A value as read: escapes made bytes, the bytes as text.
    static QString TextoDoValor(const QString& AValor);

private:
    QString NomeSequencial() const;
    QString NomeRetorno() const;
    // The raw text after the first "=" of the first line named AParam, trimmed; null when absent.
    QString ValorBruto(const QString& AParam) const;

    int m_sequencial = 0;
    bool m_isColeta = false;
};
