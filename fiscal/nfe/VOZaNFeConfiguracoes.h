#pragma once
// The NF-e component's configuration: the component configuration with the NF-e general group
// (model, layout version, the NFC-e security code and its id, QR version, writer switches) and the
// NF-e files group (folders of notes, number voidings and events). INI section "NFe", built-in
// service table "VOZaNFeServicos".
#include <VOZaDFeConfiguracoes.h>
#include <vovConversaoNFe.h>


class TGeralConfNFe : public TGeralConf {
public:
    using TGeralConf::TGeralConf;

    void Assign(const TGeralConf& de) override;
    // The CSC is read but never written, logged or shown.
    void GravarIni(TMemIniFile& ini) const override;
    void LerIni(const TMemIniFile& ini) override;

    TvovModeloDF ModeloDF() const { return m_modelo; }
    void SetModeloDF(TvovModeloDF valor);
    int ModeloDFCodigo() const { return m_modeloCodigo; }
    TvovVersaoDF VersaoDF() const { return m_versao; }
    void SetVersaoDF(TvovVersaoDF valor) { m_versao = valor; }
    const QString& IdCSC() const { return m_idCSC; }
    // Read as a whole number (0 when it is not one), kept as six digits.
    void SetIdCSC(const QString& valor);
    const QString& CSC() const { return m_csc; }
    void SetCSC(const QString& valor);

    bool AtualizarXMLCancelado = false;
    TvovVersaoQrCode VersaoQRCode = veqr000;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;

private:
    TvovModeloDF m_modelo = moNFe;
    int m_modeloCodigo = 55;
    TvovVersaoDF m_versao = ve400;
    QString m_idCSC;
    QString m_csc;
};

class TArquivosConfNFe : public TArquivosConf {
public:
    using TArquivosConf::TArquivosConf;

    void Assign(const TArquivosConf& de) override;
    void GravarIni(TMemIniFile& ini) const override;
    void LerIni(const TMemIniFile& ini) override;

    // Modelo 0: the component's model; 55 NFe, 65 NFCe; any other number, no model part.
    QString GetPathNFe(const QDateTime& Data = QDateTime(), const QString& CNPJ = QString(), const QString& IE = QString(),
                       int Modelo = 0);
    QString GetPathInu(const QString& CNPJ = QString(), const QString& IE = QString());
    QString GetPathEvento(TvovTpEvento tipoEvento, const QString& CNPJ = QString(), const QString& IE = QString(),
                          const QDateTime& Data = QDateTime());

    // The shop's program keeps its documents this way: every file saved, by month below the issue
    // folders, events saved, no literal, CNPJ or model folders; the folders given.
    void DefinirPastasPorMes(const QString& schemas, const QString& documentos, const QString& inutilizacao,
                             const QString& eventos, const QString& salvar);

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(TVOZaDFe* AOwner = nullptr);

    // Criar() must have run; the groups are the NF-e ones.
    TGeralConfNFe& Geral() const { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() const { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }

    void Assign(const TConfiguracoes& de) override;
    void GravarIni(TMemIniFile& ini) const override;
    void LerIni(const TMemIniFile& ini) override;

    // The part of a host name that marks the virtual authority of Rio Grande do Sul, whose status
    // answers have been seen an hour ahead outside daylight-saving time.
    QString FragmentoHostSVRS = QStringLiteral("svrs.rs.gov.br");

protected:
    std::unique_ptr<TGeralConf> CriarGeralConf() override { return std::make_unique<TGeralConfNFe>(this); }
    std::unique_ptr<TWebServicesConf> CriarWebServicesConf() override;
    std::unique_ptr<TArquivosConf> CriarArquivosConf() override { return std::make_unique<TArquivosConfNFe>(this); }
};
