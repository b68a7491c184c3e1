#pragma once
// The reader under every fiscal-document reader. It builds no tree: it keeps the document as one
// text, cuts groups out of it by plain substring searches for their start and end tags, keeps the
// group found at each nesting level, and reads the leaf elements and attributes of the current group
// by field kind. Callers rely on its exact search rules (attributes allowed in start tags, element
// names matched in any letter case, the stop tag), so they are kept as they are, odd cases included.
#include "vovConversao.h"

#include <Decimal.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTextStream;

class TLeitor {
public:
    TLeitor();

    // The whole document.
    QString Arquivo;
    // The current group, which rCampo, rCampoCNPJCPF and rAtributo search. rExtrai sets it; readers
    // also set it to the whole document to read document-wide values.
    QString Grupo;

    // What a fiscal XML file may hold: a note, an event or a voiding is a few hundred KiB at most.
    static constexpr qint64 kTamanhoMaximoArquivo = 10 * 1024 * 1024;

    // The file as text, decoded as an XML document (TextoDoDocumentoXML), its lines joined with CR LF
    // and a CR LF after the last. Throws plat::Erro when the file cannot be read,
    // plat::EArquivoGrandeDemais (unread) when it holds more than kTamanhoMaximoArquivo.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    // The stream's whole text.
    bool CarregarArquivo(QTextStream& Stream);

    // The `item`-th group (1 = first) from the text of level `nivel` - 1, which becomes level `nivel`
    // (1 to 10) and the current group; empty when there is none, and then the level keeps its text.
    // An empty TagFim is TagInicio. TagInicio may be a whole start tag with attributes. A level
    // outside the list throws plat::Erro.
    QString rExtrai(int nivel, const QString& TagInicio, QString TagFim = QString(), int item = 1);
    // The content of element TAG in the current group, by kind: tcStr with escapes and CDATA undone,
    // tcEsp raw, tcInt an int, decimal kinds a plat::Decimal, date kinds a QDateTime and time kinds a
    // QTime (null when the content is empty). An element after the start tag of TAGparada is not
    // read. Throws plat::Erro for the kinds that cannot be read and for dates that are no dates.
    QVariant rCampo(TvovTipoCampo Tipo, QString TAG, const QString& TAGparada = QString());
    // CNPJ, or CPF when CNPJ is blank.
    QString rCampoCNPJCPF(const QString& TAGparada = QString());
    // The attribute's value in the current group (of the named tag when that comes first); empty
    // when absent.
    QString rAtributo(QString Atributo, QString Tag = QString());

    // 1-based position of the last occurrence (overlapping ones counted); 0 when none.
    static int PosLast(const QString& SubStr, const QString& S);

    // What rCampo makes of an element's content (already trimmed) by kind, with its errors; TAG is
    // named in them as rCampo names it. The tree reader reads its fields through it too.
    static QVariant ConverterCampo(TvovTipoCampo Tipo, const QString& TAG, const QString& conteudo);
    // The date-time kind's reading of a layout date-time (YYYY-MM-DDThh:mm:ss) that keeps the offset
    // from UTC written after the seconds: the moment the document names, in its own offset. Without
    // an offset, the local time ConverterCampo gives.
    static QDateTime DataHoraComFuso(const QString& conteudo);
    // Its integer kind (the digits, 0 when none or too many) and its decimal kinds.
    static int Inteiro(const QString& conteudo);
    static plat::Decimal Numero(const QString& conteudo);
    // The reader's own trimming (every character up to the blank, 0x20) and capitals (a to z only).
    static QString Aparar(const QString& s);
    static QString MaiusculasAscii(const QString& s);

private:
    // Levels 0 to 10; level 0 is refreshed from Arquivo by every rExtrai.
    QStringList m_nivel;
    // The group whose capitals rCampo searches (a shared copy: a change of Grupo detaches it).
    QString m_grupoDasMaiusculas;
    QString m_maiusculas;
};
