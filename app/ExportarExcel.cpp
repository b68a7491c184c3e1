/*
 * Writes the rows of a query to a one-sheet XLSX workbook. ExportarExcel gets the path and hands
 * over to GravarPlanilhaXLSX, which settles the list of columns, then walks the query from its
 * first record while escreverCelula decides the kind of each cell and Planilha, the owner of the
 * libxlsxwriter workbook, writes it. The workbook is built in a temporary folder and must be
 * closed before its bytes are copied to the chosen path. The query's cursor is the caller's own:
 * it is moved through the rows and walked back once the workbook is closed.
 */
#include "ExportarExcel.h"

#include <Abortar.h>
#include <Decimal.h>
#include <DialogoArquivo.h>
#include <Sql.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <locale.h>
#include <memory>
#include <xlsxwriter.h>

using plat::Decimal;

namespace {

// The longest text a cell takes, in characters.
constexpr qsizetype kTextoMaximo = 32767;

// One column of the sheet. Its place in the list is the sheet column, while indice is the field's
// position in the query; the two differ as soon as a field is skipped.
struct Coluna {
    int indice = 0;
    QString titulo;
    QString formato;
    TipoColunaExportacao tipo = TipoColunaExportacao::Automatico;
};

// Goes through the query's fields in order and joins each with the first description of the same
// name. A field without a description is kept even with somenteVisiveis, and a description that
// matches no field has no effect. With fields A, B and C and B described as not visible,
// somenteVisiveis gives A in sheet column 0 and C, indice 2, in sheet column 1.
QList<Coluna> colunasExportadas(const plat::Consulta& q, bool somenteVisiveis, const QList<TColunaExportacao>& descricoes)
{
    QList<Coluna> r;
    for (int i = 0; i < q.campos(); ++i) {
        const QString nome = q.nomeCampo(i);
        const TColunaExportacao* d = nullptr;
        for (const auto& c : descricoes)
            if (c.campo.compare(nome, Qt::CaseInsensitive) == 0) {
                d = &c;
                break;
            }
        if (somenteVisiveis && d && !d->visivel)
            continue;
        Coluna c;
        c.indice = i;
        c.titulo = d && !d->rotulo.trimmed().isEmpty() ? d->rotulo.trimmed() : nome;
        c.formato = d ? d->formato.trimmed() : QString();
        c.tipo = d ? d->tipo : TipoColunaExportacao::Automatico;
        r << c;
    }
    return r;
}

// Numbers, format codes and texts are written by the library with the C library's printf, which
// follows the process's numeric locale: inside this scope it is "C", for this thread only, so the
// file always gets a point as decimal separator.
class LocaleNumericoC {
public:
    LocaleNumericoC() : m_c(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr)))
    {
        // newlocale returns null when it fails; the thread then keeps its locale, and the
        // destructor has nothing to restore or free.
        if (m_c)
            m_anterior = uselocale(m_c);
    }
    ~LocaleNumericoC()
    {
        if (m_c) {
            // The thread must stop using the locale before it is freed.
            uselocale(m_anterior);
            freelocale(m_c);
        }
    }
    // A copy would restore and free the same locale twice.
    LocaleNumericoC(const LocaleNumericoC&) = delete;
    LocaleNumericoC& operator=(const LocaleNumericoC&) = delete;

private:
    locale_t m_c;
    // Holds what uselocale returned, which is LC_GLOBAL_LOCALE for a thread that had no locale of
    // its own; giving that back makes the thread follow the process's locale again.
    locale_t m_anterior = LC_GLOBAL_LOCALE;
};

QByteArray textoCelula(const QString& t)
{
    // size() counts UTF-16 units, never fewer than the characters they form, so a text that passes
    // by this count needs no cut.
    if (t.size() <= kTextoMaximo)
        return t.toUtf8();
    // Cutting by code points cannot split a surrogate pair. A text of 20,000 pairs has 40,000
    // units but 20,000 characters, so it comes through whole.
    const QList<uint> pontos = t.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), qMin(pontos.size(), kTextoMaximo))
        .toUtf8();
}

// Holds the workbook, its single sheet and the formats. Sheet and formats belong to the workbook
// and are released with it, so none of these pointers may be used after fechar. Each write checks
// the library's result and throws on an error, which ends the export at the first cell that fails.
class Planilha {
public:
    explicit Planilha(const QString& caminho)
    {
        m_livro = workbook_new(QFile::encodeName(caminho).constData());
        if (!m_livro)
            throw plat::Erro(QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(caminho));
        m_folha = workbook_add_worksheet(m_livro, "Planilha 1");
        m_cabecalho = workbook_add_format(m_livro);
        format_set_font_name(m_cabecalho, "Tahoma");
        format_set_font_size(m_cabecalho, 10);
        format_set_bold(m_cabecalho);
        format_set_align(m_cabecalho, LXW_ALIGN_LEFT);
        m_corpo = workbook_add_format(m_livro);
        format_set_font_name(m_corpo, "Tahoma");
        format_set_font_size(m_corpo, 10);
    }
    // Dropped unwritten when something failed before fechar.
    ~Planilha() { lxw_workbook_free(m_livro); }
    // A copy would free the same workbook twice.
    Planilha(const Planilha&) = delete;
    Planilha& operator=(const Planilha&) = delete;

    void titulo(int coluna, const QString& t) { verificar(worksheet_write_string(m_folha, 0, lxw_col_t(coluna), textoCelula(t).constData(), m_cabecalho)); }

    // An empty text becomes a blank cell that still carries the body format.
    void texto(lxw_row_t linha, int coluna, const QString& t)
    {
        if (t.isEmpty())
            verificar(worksheet_write_blank(m_folha, linha, lxw_col_t(coluna), m_corpo));
        else
            verificar(worksheet_write_string(m_folha, linha, lxw_col_t(coluna), textoCelula(t).constData(), m_corpo));
    }

    void numero(lxw_row_t linha, int coluna, double valor, const QString& formato)
    {
        verificar(worksheet_write_number(m_folha, linha, lxw_col_t(coluna), valor, formatoNumero(formato)));
    }

    // workbook_close writes the file and frees the workbook even when it reports an error. m_livro
    // is therefore cleared first, so that the destructor passes null, which lxw_workbook_free
    // ignores, instead of freeing it a second time.
    void fechar()
    {
        lxw_workbook* l = m_livro;
        m_livro = nullptr;
        const lxw_error e = workbook_close(l);
        if (e != LXW_NO_ERROR)
            throw plat::Erro(QStringLiteral("Não foi possível gravar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(e))));
    }

private:
    static void verificar(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw plat::Erro(QStringLiteral("Não foi possível gravar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(e))));
    }

    // Makes a library format the first time a format code is seen and reuses it afterwards.
    // Without the map each number cell would add a format to the workbook; with it, 10,000 cells
    // in "#,##0.00" share one.
    lxw_format* formatoNumero(const QString& formato)
    {
        auto it = m_formatos.constFind(formato);
        if (it != m_formatos.constEnd())
            return it.value();
        lxw_format* f = workbook_add_format(m_livro);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, 10);
        format_set_num_format(f, formato.toUtf8().constData());
        m_formatos.insert(formato, f);
        return f;
    }

    lxw_workbook* m_livro = nullptr;
    lxw_worksheet* m_folha = nullptr;
    lxw_format* m_cabecalho = nullptr;
    lxw_format* m_corpo = nullptr;
    QHash<QString, lxw_format*> m_formatos;
};

// Decimal is not a built-in Qt type, so it is compared by its metatype. Integer types are not
// counted here: in an Automatico column an int becomes a text cell.
bool ehNumero(const QVariant& v)
{
    const int t = v.metaType().id();
    return v.metaType() == QMetaType::fromType<Decimal>() || t == QMetaType::Double || t == QMetaType::Float;
}

// A number cell holds a binary double: the spreadsheet format has no other number type. An exact
// decimal is turned into the double nearest to it straight from its decimal text (never through
// arithmetic), so every reader shows the decimal as it is, up to 15 significant digits.
double numeroDe(const QVariant& v, bool& ok)
{
    const int t = v.metaType().id();
    if (t == QMetaType::Double || t == QMetaType::Float) {
        ok = true;
        return v.toDouble();
    }
    // ok ends false when the value is no decimal, and the 0.0 returned then must not be written.
    // The C locale reads the point as decimal separator whatever the user's settings: "1234.50"
    // gives 1234.5.
    const Decimal d = Decimal::deVariant(v, &ok);
    return ok ? QLocale::c().toDouble(d.paraTexto(), &ok) : 0.0;
}

// Null and invalid values are settled first, whatever the column's type. A type given by the
// description wins over the value's own; Automatico is decided anew for each value, so one column
// may mix kinds of cell. The text "12.5" becomes the number 12.5 in a Numero column and stays text
// in an Automatico one.
void escreverCelula(Planilha& p, lxw_row_t linha, int coluna, const QVariant& v, const Coluna& c)
{
    if (!v.isValid() || v.isNull()) {
        p.texto(linha, coluna, QString());
        return;
    }
    // Reaches the file only through number cells. With the fallback, 2.5 is shown with three
    // decimals, as 2.500 where the point is the separator.
    const QString formato = c.formato.isEmpty() ? QStringLiteral("#0.000") : c.formato;
    TipoColunaExportacao tipo = c.tipo;
    if (tipo == TipoColunaExportacao::Automatico) {
        switch (v.metaType().id()) {
        case QMetaType::QDate: tipo = TipoColunaExportacao::Data; break;
        case QMetaType::QTime: tipo = TipoColunaExportacao::Hora; break;
        case QMetaType::QDateTime: tipo = TipoColunaExportacao::DataHora; break;
        case QMetaType::Bool: tipo = TipoColunaExportacao::Logico; break;
        default: tipo = ehNumero(v) ? TipoColunaExportacao::Numero : TipoColunaExportacao::Texto; break;
        }
    }
    switch (tipo) {
    case TipoColunaExportacao::Numero: {
        bool ok = false;
        const double n = numeroDe(v, ok);
        if (ok) {
            p.numero(linha, coluna, n, formato);
            return;
        }
        break;  // not a number after all: its text
    }
    // In Qt's patterns MM is the month and mm the minutes. Dates and times go out as texts, so the
    // reader's regional settings cannot reorder them.
    case TipoColunaExportacao::Data:
        p.texto(linha, coluna, v.metaType().id() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                                      : plat::VariantDataHora(v).toString(QStringLiteral("dd/MM/yyyy")));
        return;
    case TipoColunaExportacao::Hora:
        p.texto(linha, coluna, v.metaType().id() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("HH:mm:ss"))
                                                                      : plat::VariantDataHora(v).toString(QStringLiteral("HH:mm:ss")));
        return;
    case TipoColunaExportacao::DataHora:
        p.texto(linha, coluna, plat::VariantDataHora(v).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        return;
    case TipoColunaExportacao::Logico:
        p.texto(linha, coluna, plat::VariantLogico(v) ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO"));
        return;
    case TipoColunaExportacao::Texto:
    // Automatico was replaced by a definite type above; it is listed so that the switch names each
    // value of the enum.
    case TipoColunaExportacao::Automatico:
        break;
    }
    p.texto(linha, coluna, plat::VariantTexto(v));
}

}  // namespace

void GravarPlanilhaXLSX(plat::Consulta& consulta, bool somenteVisiveis, const QList<TColunaExportacao>& colunas,
                        const QString& caminho)
{
    const QList<Coluna> exportadas = colunasExportadas(consulta, somenteVisiveis, colunas);
    // The sheet has 1,048,576 rows and the header takes one, so 1,048,575 records are the most
    // that fit. That is why this test uses >= and the one for columns, which lose none, uses >.
    if (consulta.quantidade() >= int(LXW_ROW_MAX))
        throw plat::Erro(QStringLiteral("A consulta tem linhas demais para uma planilha (%1).").arg(consulta.quantidade()));
    if (exportadas.size() > int(LXW_COL_MAX))
        throw plat::Erro(QStringLiteral("A consulta tem colunas demais para uma planilha (%1).").arg(exportadas.size()));

    // The library writes to a path of its own; the finished file is then saved over the chosen one
    // in one step.
    QTemporaryDir temporaria;
    if (!temporaria.isValid())
        throw plat::Erro(QStringLiteral("Não foi possível criar a pasta temporária da planilha: %1").arg(temporaria.errorString()));
    const QString arquivoTemporario = temporaria.filePath(QStringLiteral("planilha.xlsx"));
    const int linhaOriginal = consulta.linhaAtual();
    {
        // Declared before p so that it outlives it: the library still formats numbers while fechar
        // assembles the file.
        LocaleNumericoC locale;
        Planilha p(arquivoTemporario);
        for (int j = 0; j < exportadas.size(); ++j)
            p.titulo(j, exportadas.at(j).titulo);
        // Row 0 holds the titles.
        lxw_row_t linha = 1;
        for (consulta.primeiro(); !consulta.fim(); consulta.proximo(), ++linha)
            for (int j = 0; j < exportadas.size(); ++j)
                escreverCelula(p, linha, j, consulta.valor(exportadas.at(j).indice), exportadas.at(j));
        // Has to run before the file is read below, since closing is what writes it. If a cell
        // throws earlier, p drops the workbook and the temporary folder is removed on the way out.
        p.fechar();
    }
    // linhaOriginal is used as a number of steps from the first record: 3 means three calls of
    // proximo, 0 none.
    consulta.primeiro();
    for (int i = 0; i < linhaOriginal && !consulta.fim(); ++i)
        consulta.proximo();

    QFile gerado(arquivoTemporario);
    if (!gerado.open(QIODevice::ReadOnly))
        throw plat::Erro(QStringLiteral("Não foi possível ler a planilha gerada: %1").arg(gerado.errorString()));
    const QByteArray dados = gerado.readAll();
    QSaveFile destino(caminho);
    // The tests stop at the first failure, so commit is reached only with every byte written;
    // without it QSaveFile discards what it holds.
    if (!destino.open(QIODevice::WriteOnly) || destino.write(dados) != dados.size() || !destino.commit())
        throw plat::Erro(QStringLiteral("Não foi possível gravar a planilha \"%1\": %2").arg(caminho, destino.errorString()));
}

void ExportarExcel(plat::Consulta& consulta, bool somenteVisiveis, const QList<TColunaExportacao>& colunas)
{
    // Tested before the chooser opens, so the user is not asked for a file that would get no rows.
    if (!consulta.ativa() || consulta.vazia())
        return;
    const QString caminho = plat::EscolherArquivoSalvar(QStringLiteral("Exportar para planilha"), kFiltroPlanilha,
                                                        QStringLiteral("xlsx"), true);
    if (caminho.isEmpty())
        return;
    GravarPlanilhaXLSX(consulta, somenteVisiveis, colunas, caminho);
}
