#pragma once
// Product labels: the label rows of the chosen products, and the label layout files ("*.etq" in
// Relatorios/Etiquetas under the program folder). A layout is plain data, never a script: the page
// and label sizes, the columns and gaps, texts bound to the label fields and one EAN-13 bar code,
// all in millimetres:
//
//   <etiqueta>
//     <pagina largura="210" altura="297" margem-esquerda="7" margem-superior="10"/>
//     <rotulo largura="63.5" altura="38.1" colunas="3" espaco-colunas="2.5" espaco-linhas="0"/>
//     <texto campo="Descricao" x="2" y="3" largura="59.5" altura="10" fonte="9" negrito="sim" alinhamento="centro"/>
//     <codigo-barras campo="Codigo" x="6" y="20" largura="51.5" altura="16"/>
//   </etiqueta>
//
// The fields are Codigo, Descricao, Valor, Cod_Interno and Empresa; a text may carry a fixed
// `texto` instead of a field. A Codigo that is no valid EAN-13 prints as text in the bar code's box.
#include <Relatorio.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace plat {
struct TDocumentoControles;
}

namespace etiquetas {

// One label of the dataset `dbEtiqueta`.
struct TRegistroEtiqueta {
    QString Codigo;
    QString Descricao;
    QString Valor;
    QString Cod_Interno;
    QString Empresa;
    QString campo(const QString& nome) const;
};

// "Codigo", "Descricao", "Valor", "Cod_Interno", "Empresa".
const QStringList& CamposEtiqueta();

struct TCampoLayout {
    bool codigoBarras = false;
    QString campo;   // a field of CamposEtiqueta, or empty with `texto`
    QString texto;
    double x = 0, y = 0, largura = 0, altura = 0;  // mm within the label
    double fonte = 8;
    bool negrito = false;
    plat::TAlinhamento alinhamento = plat::TAlinhamento::Esquerda;
};

struct TLayoutEtiqueta {
    double larguraPagina = 210, alturaPagina = 297;
    double margemEsquerda = 7, margemSuperior = 10;
    double largura = 63.5, altura = 38.1;
    int colunas = 3;
    double espacoColunas = 2.5, espacoLinhas = 0;
    QList<TCampoLayout> campos;
    int linhasPorPagina() const;
};

// The built-in layout: three labels across, the description and the value centred, an EAN-13 of Codigo.
TLayoutEtiqueta LayoutPadrao();
// The text of padrao.etq, the built-in layout as a file.
QString TextoLayoutPadrao();

// Reads a layout file; throws plat::Erro("Formato de etiqueta inválido: <reason>") when it cannot be
// read or does not describe a layout.
TLayoutEtiqueta LerLayout(const QString& arquivo);
TLayoutEtiqueta LerLayoutTexto(const QByteArray& xml);

// "R$ " and the price as "###,##0.00".
QString ValorEtiqueta(const plat::Decimal& preco);

// Whether the text is a valid EAN-13 (13 digits with their check digit).
bool EhEAN13(const QString& codigo);
// The bar code as a one-bit picture; null for a text that is no valid EAN-13.
QImage ImagemEAN13(const QString& codigo);

// The labels laid out on pages, in order, as a report.
plat::TRelatorio RelatorioEtiquetas(const TLayoutEtiqueta& layout, const QList<TRegistroEtiqueta>& registros);

}  // namespace etiquetas
