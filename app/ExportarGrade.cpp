/*
 * Writes a table of captions and cells in one of four formats. ExportarGradeLista gets the path;
 * the GravarGrade that takes a grid turns its visible columns into cells and passes them to the
 * other GravarGrade, which builds the whole output in memory with the function of the chosen
 * format and saves it in one step. Captions and cells are tied by position alone, so both lists
 * must keep the same column order.
 */
#include "ExportarGrade.h"

#include "ApoioFormularios.h"
#include "IniciadorProcesso.h"

#include <Abortar.h>
#include <Decimal.h>
#include <DialogoArquivo.h>
#include <Sql.h>

#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// Nests Workbook, Worksheet, Table, Row, Cell and Data, with the captions as the first row. A
// number cell is written from valor, not from the shown text: one shown as "1.234,50" with valor
// "1234.50" goes out as a Number holding 1234.50.
void escreverPlanilha(QXmlStreamWriter& x, const QStringList& cabecalhos,
                      const QList<QList<TCelulaExportacao>>& linhas)
{
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    x.writeStartDocument();
    // Marks the XML as a workbook for programs that would otherwise take it for plain XML.
    x.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    // Declared before Workbook is started, so the prefix lands on that element. The attributes
    // need it, because a default namespace covers elements but not attributes.
    x.writeNamespace(ss, QStringLiteral("ss"));
    x.writeStartElement(QStringLiteral("Workbook"));
    x.writeDefaultNamespace(ss);
    x.writeStartElement(ss, QStringLiteral("Worksheet"));
    x.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Planilha 1"));
    x.writeStartElement(ss, QStringLiteral("Table"));
    const auto linha = [&](const QList<TCelulaExportacao>& celulas) {
        x.writeStartElement(ss, QStringLiteral("Row"));
        for (const TCelulaExportacao& c : celulas) {
            x.writeStartElement(ss, QStringLiteral("Cell"));
            x.writeStartElement(ss, QStringLiteral("Data"));
            x.writeAttribute(ss, QStringLiteral("Type"), c.numero ? QStringLiteral("Number") : QStringLiteral("String"));
            x.writeCharacters(c.numero ? c.valor : c.texto);
            x.writeEndElement();
            x.writeEndElement();
        }
        x.writeEndElement();
    };
    QList<TCelulaExportacao> cab;
    for (const QString& c : cabecalhos)
        cab.append({c, c, false});
    linha(cab);
    for (const auto& l : linhas)
        linha(l);
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
}

// The caption goes into an attribute because it may hold spaces, which an element name cannot.
// Numbers are written as the grid shows them; valor is not used.
void escreverXml(QXmlStreamWriter& x, const QStringList& cabecalhos, const QList<QList<TCelulaExportacao>>& linhas)
{
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("registros"));
    for (const auto& l : linhas) {
        x.writeStartElement(QStringLiteral("registro"));
        for (int i = 0; i < l.size(); ++i) {
            x.writeStartElement(QStringLiteral("campo"));
            // value(i) gives an empty name if a row has more cells than there are captions, where
            // at(i) would read out of range.
            x.writeAttribute(QStringLiteral("nome"), cabecalhos.value(i));
            x.writeCharacters(l.at(i).texto);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
}

// A tab or a line break inside a value would cut the row.
QString celulaTexto(const QString& t)
{
    QString r = t;
    r.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

// Each line ends with CR LF, the last one included. Captions are cleaned like the cells, since a
// tab in one would shift the columns after it.
QByteArray texto(const QStringList& cabecalhos, const QList<QList<TCelulaExportacao>>& linhas)
{
    QStringList saida;
    QStringList cab;
    for (const QString& c : cabecalhos)
        cab << celulaTexto(c);
    saida << cab.join(QLatin1Char('\t'));
    for (const auto& l : linhas) {
        QStringList campos;
        for (const TCelulaExportacao& c : l)
            campos << celulaTexto(c.texto);
        saida << campos.join(QLatin1Char('\t'));
    }
    return (saida.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Captions and cells are escaped, so a text such as "a<b" is shown as typed instead of being read
// as a tag. Numbers keep their shown text and are only aligned to the right.
QByteArray html(const QStringList& cabecalhos, const QList<QList<TCelulaExportacao>>& linhas)
{
    QString s = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"></head>\n<body>\n<table border=\"1\">\n<tr>");
    for (const QString& c : cabecalhos)
        s += QStringLiteral("<th>") + c.toHtmlEscaped() + QStringLiteral("</th>");
    s += QStringLiteral("</tr>\n");
    for (const auto& l : linhas) {
        s += QStringLiteral("<tr>");
        for (const TCelulaExportacao& c : l)
            s += (c.numero ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + c.texto.toHtmlEscaped()
                + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</table>\n</body>\n</html>\n");
    return s.toUtf8();
}

}  // namespace

// suffix() is what follows the last dot: "lista.a.XLS" gives Planilha, while "lista" and
// "lista.htm" give Nenhum.
TFormatoExportacao FormatoExportacao(const QString& caminho)
{
    const QString ext = QFileInfo(caminho).suffix().toLower();
    if (ext == QLatin1String("xls"))
        return TFormatoExportacao::Planilha;
    if (ext == QLatin1String("xml"))
        return TFormatoExportacao::Xml;
    if (ext == QLatin1String("txt"))
        return TFormatoExportacao::Texto;
    if (ext == QLatin1String("html"))
        return TFormatoExportacao::Html;
    return TFormatoExportacao::Nenhum;
}

bool GravarGrade(const QStringList& cabecalhos, const QList<QList<TCelulaExportacao>>& linhas, const QString& caminho)
{
    // Decided before any file is opened, so an unknown extension leaves the path untouched.
    const TFormatoExportacao formato = FormatoExportacao(caminho);
    if (formato == TFormatoExportacao::Nenhum)
        return false;
    QByteArray dados;
    if (formato == TFormatoExportacao::Planilha || formato == TFormatoExportacao::Xml) {
        // The writer fills dados directly and ends with this block, before the bytes are saved.
        QXmlStreamWriter x(&dados);
        x.setAutoFormatting(true);
        if (formato == TFormatoExportacao::Planilha)
            escreverPlanilha(x, cabecalhos, linhas);
        else
            escreverXml(x, cabecalhos, linhas);
    } else {
        dados = formato == TFormatoExportacao::Texto ? texto(cabecalhos, linhas) : html(cabecalhos, linhas);
    }
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw plat::Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    return true;
}

bool GravarGrade(const apoio::TModeloGrade& grade, const QString& caminho)
{
    QStringList cabecalhos;
    // legenda takes the position among the visible columns, whereas valor, texto and tipo below
    // take the field that visiveis() holds at that position. Mixing the two would put captions
    // over the wrong cells.
    for (int i = 0; i < grade.visiveis().size(); ++i)
        cabecalhos << grade.legenda(i);
    QList<QList<TCelulaExportacao>> linhas;
    for (int l = 0; l < grade.linhas(); ++l) {
        QList<TCelulaExportacao> celulas;
        for (int campo : grade.visiveis()) {
            const QVariant v = grade.valor(l, campo);
            const apoio::TipoCampo tipo = grade.tipo(campo);
            TCelulaExportacao c;
            c.texto = grade.texto(l, campo);
            // A null stays a text cell, because a Number cell needs a number to write. A numeric
            // field for which descrito is true also stays text, so its shown text is what gets
            // written.
            c.numero = apoio::EhNumerico(tipo) && !grade.descrito(campo) && !v.isNull() && v.isValid();
            if (c.numero)
                c.valor = plat::VariantDecimal(v).paraTexto();
            celulas << c;
        }
        linhas << celulas;
    }
    return GravarGrade(cabecalhos, linhas, caminho);
}

void ExportarGradeLista(const apoio::TModeloGrade& grade, const QString& titulo)
{
    const QString caminho =
        plat::EscolherArquivoSalvar(titulo, kFiltroExportarGrade, QStringLiteral("xls"), false);
    if (caminho.isEmpty() || !GravarGrade(grade, caminho))
        return;
    // Reached only after the file is committed, so the opener finds it complete. The path is a
    // single argument, so spaces in it need no quoting.
    IniciadorProcesso().Iniciar(QStringLiteral("xdg-open"), {caminho});
}
