/*
 * Keeps a list of cheque layouts by bank code and finds the one for a bank. Entries of the form
 * "code=13 numbers" come from a configured file, from the default file in the program folder or
 * from the built-in table, and all pass through LeModelo before they join the list. CarregaModelos
 * chooses the source and raises its error only after the list has been filled from a fallback, so
 * a caller may catch the error and go on. AchaModeloBanco loads an empty list by itself, so no
 * call has to come before it. An owning list deletes its layouts in Clear, which each load runs
 * first.
 */
#include "VOZaCHQClass.h"

#include <Abortar.h>
#include <PastaPrograma.h>
#include <vovIni.h>

#include <QFile>

namespace {

const QString kSecao = QStringLiteral("Formato");

// Section "Formato" of the built-in table: key = bank code, value = the 13 positions.
const struct {
    const char* banco;
    // The numbers stand in the order that LeModelo assigns them, so the built-in table and a file
    // share one parser.
    const char* posicoes;
} kModelosPadrao[] = {
    {"000", "51,04,01,05,06,60,65,81,01,06,08,11,14"}, {"001", "51,10,01,06,18,50,54,71,02,05,08,10,12"},
    {"003", "49,08,01,05,18,52,55,72,01,05,07,09,12"}, {"004", "52,09,01,05,18,50,53,72,02,06,09,11,13"},
    {"006", "56,10,01,05,15,43,48,72,01,06,08,10,13"}, {"008", "56,17,01,07,18,50,55,71,03,06,09,11,13"},
    {"021", "52,12,01,04,18,49,53,71,02,07,09,11,13"}, {"022", "52,07,01,04,15,44,49,71,02,06,08,10,13"},
    {"024", "51,07,01,05,18,48,52,72,01,05,07,09,12"}, {"027", "52,12,01,06,18,45,55,71,01,05,08,10,12"},
    {"028", "55,06,01,05,18,50,53,71,01,05,08,10,12"}, {"029", "55,12,01,04,18,50,55,72,01,06,08,10,13"},
    {"031", "55,13,01,04,18,45,49,69,01,05,08,10,12"}, {"032", "56,14,01,04,18,45,49,71,02,05,07,09,12"},
    {"033", "48,17,01,06,18,46,50,71,02,06,08,11,13"}, {"034", "49,14,01,04,15,45,57,71,01,05,07,09,11"},
    {"035", "59,07,01,06,18,52,56,72,02,06,08,10,13"}, {"036", "58,11,01,05,18,50,53,72,02,06,08,10,12"},
    {"037", "58,08,01,05,18,51,54,72,02,06,08,10,12"}, {"038", "56,10,01,04,18,51,56,72,02,07,10,12,14"},
    {"039", "49,24,01,04,18,45,56,70,01,05,07,09,11"}, {"041", "56,09,01,04,18,54,61,72,03,07,09,12,14"},
    {"047", "52,08,01,05,18,47,50,72,01,05,07,10,12"}, {"048", "54,12,01,04,18,45,49,68,02,05,08,10,13"},
    {"059", "50,15,01,05,18,55,59,72,01,05,07,09,11"}, {"070", "54,05,01,05,18,48,52,72,02,06,08,10,12"},
    {"104", "56,13,01,04,18,48,53,72,01,04,07,10,12"}, {"106", "52,12,01,05,18,52,55,71,02,07,09,11,13"},
    {"151", "54,06,01,04,18,47,52,71,01,05,07,10,12"}, {"153", "51,09,01,05,18,51,55,72,01,05,08,10,13"},
    {"168", "53,05,01,05,18,54,57,71,02,06,08,11,13"}, {"200", "52,06,01,05,18,47,52,71,01,05,07,10,12"},
    {"201", "52,11,01,04,18,47,51,71,01,05,07,09,11"}, {"206", "56,14,01,06,18,53,56,72,01,06,08,10,13"},
    {"207", "50,04,01,05,18,48,52,71,02,06,08,11,13"}, {"211", "48,11,01,05,18,52,56,71,03,07,09,12,14"},
    {"215", "55,06,01,05,18,51,54,71,02,05,08,10,13"}, {"220", "56,09,01,05,18,49,53,71,02,05,08,10,12"},
    {"230", "50,12,01,05,18,54,58,71,02,05,08,10,13"}, {"231", "52,12,01,05,18,53,58,72,02,06,08,10,12"},
    {"237", "50,01,01,04,18,50,54,71,02,06,09,11,14"}, {"244", "48,14,01,04,18,49,53,71,03,06,09,11,13"},
    {"254", "51,09,01,05,18,53,56,71,01,05,08,11,14"}, {"275", "51,07,01,04,18,46,52,68,03,08,10,12,14"},
    {"282", "56,12,01,05,18,50,54,71,02,06,08,10,13"}, {"291", "52,12,01,05,18,47,49,71,02,06,08,10,12"},
    {"294", "50,05,01,05,18,54,56,71,02,05,07,10,12"}, {"302", "51,07,01,05,18,47,51,71,02,06,08,10,13"},
    {"308", "57,11,01,06,18,47,50,72,02,06,08,10,12"}, {"320", "54,06,01,04,18,48,51,72,02,05,08,10,13"},
    {"334", "54,06,01,04,18,54,57,71,02,06,08,10,12"}, {"341", "54,08,01,05,18,50,54,72,02,06,09,12,15"},
    {"346", "54,12,01,05,18,54,57,71,02,05,08,10,12"}, {"347", "53,15,01,04,18,47,51,72,02,06,09,11,14"},
    {"351", "52,14,01,05,18,55,58,72,01,05,07,10,12"}, {"353", "52,07,01,05,18,53,58,71,02,05,07,10,12"},
    {"356", "52,11,01,04,18,45,49,71,01,05,07,10,12"}, {"369", "47,07,01,05,18,51,55,71,02,06,08,10,12"},
    {"370", "52,06,01,05,18,47,50,71,01,05,07,10,12"}, {"372", "51,07,01,04,18,46,49,71,02,06,08,11,13"},
    {"376", "54,07,01,04,18,54,58,72,02,06,08,10,12"}, {"388", "46,09,01,06,18,48,52,72,02,06,09,11,14"},
    {"389", "52,06,01,05,18,53,58,72,02,07,09,12,14"}, {"392", "49,12,01,05,18,54,58,72,02,05,07,11,13"},
    {"394", "51,05,01,05,18,51,55,71,01,05,07,09,13"}, {"399", "54,12,01,04,18,52,57,72,01,05,07,10,12"},
    {"409", "55,12,01,04,23,52,58,71,04,07,09,11,13"}, {"415", "54,12,01,06,18,50,54,72,03,07,10,12,14"},
    {"420", "54,08,01,04,18,50,54,72,02,06,08,10,13"}, {"422", "58,17,03,07,18,52,58,72,03,06,08,11,13"},
    {"424", "58,12,01,04,18,50,55,71,02,06,09,11,13"}, {"434", "56,08,01,05,18,50,54,72,02,06,09,11,13"},
    {"453", "54,12,01,05,18,51,56,72,03,07,10,12,14"}, {"456", "48,11,01,05,18,47,50,71,02,06,08,10,12"},
    {"464", "51,16,01,05,18,56,58,72,02,06,09,11,13"}, {"472", "53,12,01,05,18,50,53,71,02,06,09,10,14"},
    {"477", "55,08,01,05,18,52,57,72,03,07,09,11,14"}, {"479", "53,07,01,05,18,50,53,71,02,06,08,10,12"},
    {"483", "52,08,01,05,18,47,50,71,02,05,07,09,11"}, {"487", "58,17,01,05,18,48,52,72,02,06,08,11,13"},
    {"494", "51,09,01,05,18,50,53,71,02,06,08,10,13"}, {"602", "56,10,01,03,18,47,52,66,02,05,07,10,13"},
    {"603", "52,05,01,02,18,51,56,72,03,08,10,13,17"}, {"607", "51,09,01,05,18,53,56,72,02,05,08,10,12"},
    {"610", "55,15,01,05,18,53,58,71,01,06,08,10,12"}, {"630", "49,05,01,05,18,47,52,71,01,06,08,10,13"},
    {"718", "51,07,01,05,18,48,53,71,01,06,08,10,13"}, {"756", "51,10,01,06,18,50,54,71,02,05,08,10,12"},
    {"995", "44,10,01,03,32,30,30,25,20,04,06,09,10"}, {"996", "61,10,01,03,57,30,30,25,16,04,06,09,02"},
};

QString ArquivoPadrao()
{
    return plat::CaminhoPrograma(QStringLiteral("BemaFi32.ini"));
}

// The entries of section "Formato" of a layout file as "key=value", in file order.
QStringList EntradasArquivo(const QString& arquivo)
{
    TMemIniFile ini;
    // A file that cannot be loaded gives the same empty list as one without the section;
    // CarregaModelos reports both as a wrong format.
    if (!ini.CarregarArquivo(arquivo))
        return {};
    QStringList r;
    for (const QString& chave : ini.ReadSection(kSecao))
        r << chave + QLatin1Char('=') + ini.ReadString(kSecao, chave, QString());
    return r;
}

}  // namespace

QList<int> TVOZaCHQModelo::Posicoes() const
{
    // This order must match the p[0] to p[12] assignments in LeModelo: changing one without the
    // other would swap positions on the printed cheque.
    return {ColunaValor, ColunaExtenso1, ColunaExtenso2, ColunaFavorecido, ColunaLocal,
            ColunaDia,   ColunaMes,      ColunaAno,      LinhaValor,       LinhaExtenso1,
            LinhaExtenso2, LinhaFavorecido, LinhaLocal};
}

TVOZaCHQModelos::TVOZaCHQModelos(bool AOwnsObjects) : fsOwnsObjects(AOwnsObjects) {}

TVOZaCHQModelos::~TVOZaCHQModelos()
{
    Clear();
}

void TVOZaCHQModelos::Clear()
{
    // A table that does not own its layouts only forgets the pointers. In an owning one a pointer
    // may appear just once, or it would be deleted twice.
    if (fsOwnsObjects)
        qDeleteAll(fsItens);
    fsItens.clear();
}

int TVOZaCHQModelos::Add(TVOZaCHQModelo* Obj)
{
    // From here an owning table is responsible for Obj; the result is its index, 0 for the first
    // one added.
    fsItens.append(Obj);
    return int(fsItens.size()) - 1;
}

void TVOZaCHQModelos::Insert(int Index, TVOZaCHQModelo* Obj)
{
    // Index may run from 0 to Count(), where Count() appends; QList does not accept a position
    // beyond that.
    fsItens.insert(Index, Obj);
}

void TVOZaCHQModelos::SetObject(int Index, TVOZaCHQModelo* Item)
{
    TVOZaCHQModelo*& atual = fsItens[Index];
    // Without this test an owning table would delete the object and then keep a pointer to it.
    if (atual == Item)
        return;
    if (fsOwnsObjects)
        delete atual;
    atual = Item;
}

QStringList TVOZaCHQModelos::ModelosPadrao()
{
    QStringList r;
    for (const auto& m : kModelosPadrao)
        r << QString::fromLatin1(m.banco) + QLatin1Char('=') + QString::fromLatin1(m.posicoes);
    return r;
}

TVOZaCHQModelo* TVOZaCHQModelos::LeModelo(const QString& Entrada)
{
    QString linha = Entrada;
    // Both separators are accepted, so "001=51|10|01" reads the same as "001=51,10,01".
    linha.replace(QLatin1Char('|'), QLatin1Char(','));
    if (linha.count(QLatin1Char('=')) != 1 || linha.count(QLatin1Char(',')) != 12)
        return nullptr;
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    QStringList numeros = linha.mid(igual + 1).split(QLatin1Char(','));
    // The last number ends at the first blank: what follows it is a remark.
    QString ultimo = numeros.last().trimmed();
    const qsizetype branco = ultimo.indexOf(QLatin1Char(' '));
    if (branco >= 0)
        ultimo = ultimo.left(branco);
    numeros.last() = ultimo;

    int p[13];
    for (int i = 0; i < 13; ++i) {
        bool ok = false;
        // toInt reads base 10, so the leading zero of "08" is harmless and gives 8.
        p[i] = numeros.at(i).trimmed().toInt(&ok);
        if (!ok)
            return nullptr;
    }
    // The object is created only after all the numbers have been read, so the null returns above
    // have nothing to free. The caller owns the result until it adds it to a table.
    auto* m = new TVOZaCHQModelo;
    m->Banco = linha.left(igual).trimmed();
    m->ColunaValor = p[0];
    m->ColunaExtenso1 = p[1];
    m->ColunaExtenso2 = p[2];
    m->ColunaFavorecido = p[3];
    m->ColunaLocal = p[4];
    m->ColunaDia = p[5];
    m->ColunaMes = p[6];
    m->ColunaAno = p[7];
    m->LinhaValor = p[8];
    m->LinhaExtenso1 = p[9];
    m->LinhaExtenso2 = p[10];
    m->LinhaFavorecido = p[11];
    m->LinhaLocal = p[12];
    return m;
}

void TVOZaCHQModelos::CarregaModelos()
{
    QString erro;
    // A configured file that has gone is forgotten here, so later loads go directly to the default
    // source; the error is kept and raised at the end.
    if (!fsArquivoBemaFiINI.isEmpty() && !QFile::exists(fsArquivoBemaFiINI)) {
        erro = QStringLiteral("Arquivo não encontrado.");
        fsArquivoBemaFiINI.clear();
    }
    const QString arquivo = fsArquivoBemaFiINI.isEmpty() ? ArquivoPadrao() : fsArquivoBemaFiINI;

    // Layouts obtained earlier from AchaModeloBanco or GetObject are deleted here when the table
    // owns them, so callers must not keep them across a load.
    Clear();
    // A missing default file is no error: the built-in table is used and nothing is raised for it.
    // Entries that LeModelo rejects are skipped without a message as long as one other entry
    // counts.
    const bool existe = QFile::exists(arquivo);
    for (const QString& entrada : existe ? EntradasArquivo(arquivo) : ModelosPadrao())
        if (TVOZaCHQModelo* m = LeModelo(entrada))
            Add(m);

    // An empty table with an existing file means that no entry had the right form.
    if (fsItens.isEmpty() && existe) {
        erro = QStringLiteral("Formatação do arquivo não está correta \r\n"
                              "Use o mesmo formato do arquivo BemaFI32.INI da Bematech ");
        if (!fsArquivoBemaFiINI.isEmpty()) {
            // The configured file is dropped: the default file, or the built-in table.
            fsArquivoBemaFiINI.clear();
            // The name is empty by now, so this second pass takes the default source and cannot
            // come back to this branch. If the default file is malformed too, its own error leaves
            // from here in place of this one.
            CarregaModelos();
        } else {
            for (const QString& entrada : ModelosPadrao())
                Add(LeModelo(entrada));
        }
    }

    if (!erro.isEmpty())
        throw plat::Erro(QStringLiteral("Erro lendo arquivo: ") + arquivo + QStringLiteral("\r\n") + erro +
                         QStringLiteral("\r\n(Valores padrões serão utilizados.)"));
}

// Turns the code into 3 characters and takes the first entry with exactly that text, else the
// first "000" entry. The result still belongs to the table.
TVOZaCHQModelo* TVOZaCHQModelos::AchaModeloBanco(const QString& Banco)
{
    // If this load raises, the table has been filled all the same, so a second call goes on to the
    // search.
    if (fsItens.isEmpty())
        CarregaModelos();
    bool ok = false;
    const qlonglong numero = Banco.trimmed().toLongLong(&ok);
    if (!ok)
        throw plat::Erro(QStringLiteral("\"%1\" não é um número inteiro válido").arg(Banco));
    // "1" becomes "001" and "237" stays as it is.
    QString codigo = QString::number(qAbs(numero)).rightJustified(3, QLatin1Char('0'));
    if (numero < 0)
        codigo.prepend(QLatin1Char('-'));
    // "1234" is cut to "123". A negative number loses its last digit to the sign: "-5" becomes
    // "-005" and then "-00", which is no code of the built-in table, so it gets the "000" layout.
    codigo = codigo.left(3);

    TVOZaCHQModelo* padrao = nullptr;
    for (TVOZaCHQModelo* m : std::as_const(fsItens)) {
        // The comparison is on text, so a layout file has to write its codes with 3 digits: an
        // entry "1=..." is stored as "1" and does not match "001".
        if (m->Banco == codigo)
            return m;
        if (!padrao && m->Banco == QLatin1String("000"))
            padrao = m;
    }
    // A search for "000" gets this far only when the table has no such entry, so there is no
    // fallback to give.
    return codigo == QLatin1String("000") ? nullptr : padrao;
}

void TVOZaCHQModelos::SetArquivoBemaFiINI(const QString& AValue)
{
    // Setting the same name again does not reread the file; CarregaModelos does that.
    if (AValue == fsArquivoBemaFiINI)
        return;
    if (AValue.isEmpty() || !QFile::exists(AValue))
        throw plat::Erro(QStringLiteral("Arquivo %1 não encontrado.").arg(AValue));
    // CarregaModelos clears the name when it gives up a file, so the earlier name has to be kept
    // here to be put back.
    const QString anterior = fsArquivoBemaFiINI;
    fsArquivoBemaFiINI = AValue;
    try {
        CarregaModelos();
    } catch (...) {
        fsArquivoBemaFiINI = anterior;
        throw;
    }
}
