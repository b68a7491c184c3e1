#pragma once
// The IBPT tax-estimate table: the published CSV read into rows, searched, exported in five formats,
// downloaded, and the institute's web queries for one product or service. Percentages are exact
// decimals from the file to the database.
#include "VOZaHTTP.h"

#include <Decimal.h>

#include <QDate>
#include <QHash>
#include <QPair>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TVOZaIBPTaxTabela : quint8 { tabNCM, tabNBS, tabLST };
enum TVOZaIBPTaxExporta : quint8 { exTXT, exCSV, exDSV, exXML, exHTML };

class EVOZaIBPTax : public plat::Erro {
public:
    using plat::Erro::Erro;
};

struct TVOZaIBPTaxRegistro {
    QString NCM;
    QString Excecao;
    TVOZaIBPTaxTabela Tabela = tabNCM;
    QString Descricao;
    plat::Decimal FederalNacional;
    plat::Decimal FederalImportado;
    plat::Decimal Estadual;
    plat::Decimal Municipal;
};

// The rows, owned by the list.
class TVOZaIBPTaxRegistros {
public:
    TVOZaIBPTaxRegistro* New();
    TVOZaIBPTaxRegistro* Items(int Index) const { return m_itens.at(std::size_t(Index)).get(); }
    void SetItem(int Index, const TVOZaIBPTaxRegistro& AValue) { *m_itens.at(std::size_t(Index)) = AValue; }
    int Count() const { return int(m_itens.size()); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TVOZaIBPTaxRegistro>> m_itens;
};

// A line that could not be read, as it stands in the file, and why.
using TVOZaIBPTaxErroImportacao = std::function<void(const QString& ALinha, const QString& AErro)>;

struct TVOZaIBPTaxProdutoDTO {
    QString Codigo, UF;
    int EX = 0;
    QString Descricao;
    plat::Decimal Nacional, Estadual, Municipal, Importado;
    QDate VigenciaInicio, VigenciaFim;
    QString Chave, Versao, Fonte;
    plat::Decimal Valor;
    plat::Decimal ValorTributoNacional, ValorTributoEstadual, ValorTributoMunicipal, ValorTributoImportado;
    QString JSON;
};

struct TVOZaIBPTaxServicoDTO {
    QString Codigo, UF, Descricao, Tipo;
    plat::Decimal Nacional, Estadual, Municipal, Importado;
    QDate VigenciaInicio, VigenciaFim;
    QString Chave, Versao, Fonte;
    plat::Decimal Valor;
    plat::Decimal ValorTributoNacional, ValorTributoEstadual, ValorTributoMunicipal, ValorTributoImportado;
    QString JSON;
};

class TVOZaIBPTax : public TVOZaHTTP {
    Q_OBJECT
public:
    explicit TVOZaIBPTax(QObject* AOwner = nullptr);
    ~TVOZaIBPTax() override;

    const TVOZaIBPTaxRegistros& Itens() const { return m_itens; }
    // The raw lines of the loaded table; a final line break makes no empty last line.
    QStringList Arquivo;
    QString URLDownload;
    // Scheme and host of the web queries; any scheme but https is refused (the queries carry the token).
    QString URLBaseAPI = QStringLiteral("https://apidoni.ibpt.org.br");
    QDate VigenciaInicio() const { return m_vigenciaInicio; }
    QDate VigenciaFim() const { return m_vigenciaFim; }
    QString ChaveArquivo() const { return m_chave; }
    QString VersaoArquivo() const { return m_versao; }
    QString Fonte;
    QString Token;
    QString CNPJEmpresa;
    TVOZaIBPTaxErroImportacao OnErroImportacao;

    // A state's published table is under 2 MiB; a file over this is refused unread
    // (plat::EArquivoGrandeDemais).
    static constexpr qint64 kTamanhoMaximoArquivo = 64 * 1024 * 1024;
    bool AbrirTabela(const QString& AFileName);
    bool AbrirTabela(QIODevice& AStream);
    bool AbrirTabela(const QStringList* ALinhas);
    bool DownloadTabela();

    const TVOZaIBPTaxRegistro* Procurar(const QString& ACodigo, const QString& AEX, TVOZaIBPTaxTabela ATabela,
                                        bool BuscaParcial = false) const;
    bool Procurar(const QString& ACodigo, QString& ex, QString& descricao, int& tabela, plat::Decimal& aliqFedNac,
                  plat::Decimal& aliqFedImp, plat::Decimal& aliqEstadual, plat::Decimal& aliqMunicipal,
                  bool BuscaParcial = false) const;

    void Exportar(const QString& AArquivo, TVOZaIBPTaxExporta ATipo) const;
    void Exportar(const QString& AArquivo, const QString& ADelimitador, bool AQuoted) const;

    TVOZaIBPTaxProdutoDTO API_ConsultarProduto(const QString& ANCM, const QString& AUF, int AExcecao,
                                               const QString& ACodigoProprio, const QString& ADescricaoProduto,
                                               const QString& AUnidadeMedida, const plat::Decimal& AValorUnitario,
                                               const QString& AGtin);
    TVOZaIBPTaxServicoDTO API_ConsultarServico(const QString& ANBS_LC116, const QString& AUF,
                                               const QString& ADescricaoServico, const QString& AUnidadeMedida,
                                               const plat::Decimal& AValorUnitario);

    // One line split as the table's reader splits it.
    static QStringList SepararCampos(const QString& ALinha);
    // The bytes of a table file as text: UTF-8 (or UTF-16) when they start with a byte-order mark,
    // else Windows-1252.
    static QString DecodificarArquivo(const QByteArray& ABytes);
    // A text split into lines as a line list sees it.
    static QStringList SepararLinhas(const QString& ATexto);
    // A percentage with point or comma; empty or unreadable gives 0.
    static plat::Decimal LerPercentual(const QString& ATexto);
    // dd/mm/yyyy (or with dashes); empty, "0" or unreadable gives no date.
    static QDate LerData(const QString& ATexto);
    // The value's shortest decimal text with a point ("4.2", "13.45", "0").
    static QString DecimalCurto(const plat::Decimal& AValor);

private:
    int CarregarItens();
    void VerificarAberta() const;
    QString TextoExportacao(TVOZaIBPTaxExporta ATipo) const;
    QString TextoDelimitado(const QString& ADelimitador, bool AQuoted) const;
    QHash<QString, QString> ConsultarAPI(const QString& ACaminho, const QList<QPair<QString, QString>>& AChaves,
                                         QString& AJSON);

    TVOZaIBPTaxRegistros m_itens;
    QDate m_vigenciaInicio;
    QDate m_vigenciaFim;
    QString m_chave;
    QString m_versao;
};
