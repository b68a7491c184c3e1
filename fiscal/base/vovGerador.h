#pragma once
// The writer under every fiscal-document writer: groups and leaf elements written by the layout's
// rule for each field (kind, layout id, tag, sizes, occurrence). A value that breaks its rule never
// stops the writing: the element is still written and an alert line is collected, which the
// document writer inspects at the end. Beside the XML it can fill a line-oriented TXT rendering from
// a layout table in the same pass.
#include "vovConversao.h"

#include <Decimal.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <type_traits>
#include <utility>
#include <vector>

class TGeradorOpcoes {
public:
    QChar DecimalChar = QLatin1Char('.');
    // Check and collect alerts only; write nothing.
    bool SomenteValidar = false;
    // Each group tag and element on its own line, indented.
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    // Current indentation level, kept by wGrupo.
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    // Integral decimal values without decimals.
    bool SuprimirDecimais = false;
    // An empty mandatory element as <tag/>.
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    // Carried for the document writers; wCampo always replaces line breaks by ";".
    QString QuebraLinha;
};

class TGerador {
public:
    TGeradorOpcoes Opcoes;
    QString ArquivoFormatoXML;
    QString ArquivoFormatoTXT;
    // Upper-case lines "<GROUP ID>  RECORD|TAG¨|TAG¨|"; empty means no TXT output.
    QStringList LayoutArquivoTXT;
    QStringList ListaDeAlertas;
    // The open groups as "<tag>" each, outermost first, as alert lines show them.
    QString TagNivel;
    // Upper-case id of the group last opened, for the TXT side.
    QString IDNivel;
    // Tag prefix of wGrupoNFSe and wCampoNFSe.
    QString Prefixo;
    // Lists "|a|b|" of tag beginnings kept out of the alert path, and of groups not indented.
    QString IgnorarTagNivel;
    QString IgnorarTagIdentacao;

    // Opens a group ("tag" or "tag attributes") or closes one ("/tag"); `ID` is its layout id.
    void wGrupo(const QString& TAG, const QString& ID = QString(), bool Identar = true);
    // One element. `ocorrencias` is 1 for a mandatory element and 0 for an optional one. Decimal kinds
    // take plat::Decimal (or an integer, or the model's few doubles) and round halves away from zero.
    // A value that does not convert is written as 0 with the alert "Conteúdo inválido [value]"; a date
    // or time kind given something that is no date throws plat::Erro.
    void wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const QVariant& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    // The same for the values the writers hand most, without a QVariant: a text for the text kinds,
    // an integer for tcInt, a decimal (or a double) for the decimal kinds. Any other pairing goes
    // through the QVariant form, and so does a value of any other type, converted as a call of that
    // form would convert it.
    void wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const QString& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    void wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                int valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    void wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const plat::Decimal& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    // The model's few doubles (unit values): read as a decimal through their shortest text, as the
    // QVariant form reads them.
    void wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                double valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    template <class T>
        requires(!std::is_base_of_v<plat::Decimal, T>)
    void wCampo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const T& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString())
    {
        const QVariant variante = valor;
        wCampo(Tipo, ID, TAG, min, max, ocorrencias, variante, Descricao, ParseTextoXML, Atributo);
    }
    // The tax number as a CNPJ element (no digits, or more than 11) or a CPF element (1 to 11), of
    // its digits only; with PreencheZeros a number with digits is padded to its width (a longer CNPJ
    // keeps its first 14). A mandatory number with no digits is an empty CNPJ element with the alert
    // "Nenhum valor informado". An invalid number, or a written length other than 0, 11 or 14, gives
    // "Conteúdo inválido".
    void wCampoCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF, bool obrigatorio = true,
                       bool PreencheZeros = true);
    // A 14-digit CNPJ (11-digit CPF) element with its check for Brazil (cPais 1058); for any other
    // country an empty mandatory element.
    void wCampoCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio = true);
    void wCampoCPF(const QString& ID, const QString& CPF, int cPais, bool obrigatorio = true);
    void wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta);
    // Appended unchanged: no escaping, no indentation.
    void wTexto(const QString& Texto);
    void wGrupoNFSe(const QString& TAG, const QString& ID = QString(), bool Identar = true);
    void wCampoNFSe(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                    const QVariant& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                    const QString& Atributo = QString());

    // The TXT side; wGrupo and wCampo call the first two, the document writer the third at its end.
    void gtNivel(const QString& ID);
    void gtCampo(const QString& Tag, const QString& ConteudoProcessado);
    void gtAjustarRegistros(const QString& ID);

    // The XML or the TXT as one line followed by a line break; false when the file cannot be written.
    bool SalvarArquivo(const QString& CaminhoArquivo, TvovFormatoGravacao FormatoGravacao = fgXML);

private:
    // TagNaLista of a list kept parsed while it stays the same.
    class ListaDeTags {
    public:
        bool Contem(QStringView tag, const QString& lista);

    private:
        bool m_lida = false;
        QString m_lista;
        std::vector<QStringView> m_itens;
    };

    // The value of a field as one of the forms above hands it.
    struct ValorCampo;
    void Campo(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
               const ValorCampo& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo);
    // The element of a field whose content is made, into the document.
    void EscreverCampo(QStringView tag, QStringView atributo, QStringView conteudo, bool vazio, bool filtrar);

    QString Recuo() const;
    // Where "<" + nome + depois first stands in TagNivel, or -1.
    qsizetype PosicaoNoNivel(QStringView nome, QChar depois) const;

    // Per group id, where in ArquivoFormatoTXT the lines of its latest opening lie ([begin, end)),
    // and the text's size when they were noted.
    QHash<QString, std::pair<qsizetype, qsizetype>> m_gruposTXT;
    qsizetype m_tamanhoTXT = 0;
    ListaDeTags m_ignorarNivel;
    ListaDeTags m_ignorarIdentacao;
};
