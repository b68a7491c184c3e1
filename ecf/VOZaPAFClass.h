#pragma once
// The records that describe a PAF-ECF program for its fiscal reports: the developer firm, the
// program and its requirement profile, the files it is made of with their MD5, the fiscal printers
// it is authorised for, and the DAVs (pre-sale documents) it issued. The component prints them in
// its identification, configuration and DAV reports. They hold data and normalise a few fields when
// set; they read and write nothing of their own.
#include "VOZaECFTabelas.h"

#include <Decimal.h>

#include <QDateTime>
#include <QString>

#include <memory>

// The developer firm. CNPJ and IM keep only their digits (the first 14); IE too, unless it is
// exactly "ISENTO".
class TVOZaECFEmpresa {
public:
    QString CNPJ() const { return fsCNPJ; }
    void SetCNPJ(const QString& AValue);
    QString IE() const { return fsIE; }
    void SetIE(const QString& AValue);
    QString IM() const { return fsIM; }
    void SetIM(const QString& AValue);

    QString RazaoSocial;
    QString Endereco;
    QString Cep;
    QString Cidade;
    QString Uf;
    QString Telefone;
    QString Contato;
    QString Email;

private:
    QString fsCNPJ, fsIE, fsIM;
};

// One file of the program: its name (the first 40 characters, trimmed) and its MD5 (the first 32,
// trimmed, in upper case).
class TVOZaECFArquivo {
public:
    QString Nome() const { return fsNome; }
    void SetNome(const QString& AValue);
    QString MD5() const { return fsMD5; }
    void SetMD5(const QString& AValue);

private:
    QString fsNome, fsMD5;
};

class TVOZaECFArquivos : public TVOZaECFLista<TVOZaECFArquivo> {
public:
    using TVOZaECFLista::Add;
    // A new entry of that name (normalised as any other), appended; its position.
    int Add(const QString& Nome);
};

enum TVOZaPAFTipoFuncionamento { tpfStandAlone, tpfEmRede, tpfParametrizavel };
enum TVOZaPAFTipoDesenvolvimento { tpdComercializavel, tpdExclusivoProprio, tpdExclusivoTerceirizado };
enum TVOZaPAFTipoIntegracao { tpiRetaguarda, tpiPED, tpiAmbos, tpiNaoIntegra };

// The program and its requirement profile. Each switch answers one line of the configuration
// report; BarSimilarECFComum and TransportePassageiro are kept but no report prints them.
class TVOZaECFInfoPaf {
public:
    QString Versao() const { return fsVersao; }
    // The first 10 characters, trimmed.
    void SetVersao(const QString& AValue);
    TVOZaECFArquivo* PrincipalExe() { return &fsPrincipalExe; }
    const TVOZaECFArquivo* PrincipalExe() const { return &fsPrincipalExe; }

    QString Nome;
    QString BancoDados;
    QString Linguagem;
    QString SistemaOperacional;
    TVOZaPAFTipoFuncionamento TipoFuncionamento = tpfStandAlone;
    TVOZaPAFTipoDesenvolvimento TipoDesenvolvimento = tpdComercializavel;
    TVOZaPAFTipoIntegracao IntegracaoPAFECF = tpiRetaguarda;
    bool RealizaPreVenda = false;
    bool RealizaDAVECF = false;
    bool RealizaDAVNaoFiscal = false;
    bool RealizaDAVOS = false;
    bool DAVConfAnexoII = false;
    bool RealizaLancamentoMesa = false;
    bool IndiceTecnicoProd = false;
    bool BarSimilarECFRestaurante = false;
    bool BarSimilarECFComum = false;
    bool BarSimilarBalanca = false;
    bool UsaImpressoraNaoFiscal = false;
    bool DAVDiscrFormula = false;
    bool ImpedeVendaVlrZero = false;
    bool AcumulaVolumeDiario = false;
    bool ArmazenaEncerranteIniFinal = false;
    bool EmiteContrEncerrAposREDZLEIX = false;
    bool IntegradoComBombas = false;
    bool CriaAbastDivergEncerrante = false;
    bool CadastroPlacaBomba = false;
    bool TransportePassageiro = false;
    bool TotalizaValoresLista = false;
    bool TransfPreVenda = false;
    bool TransfDAV = false;
    bool RecompoeGT = false;
    bool RecompoeNumSerie = false;
    bool EmitePED = false;
    bool CupomMania = false;
    bool MinasLegal = false;
    bool NotaLegalDF = false;
    bool ParaibaLegal = false;
    bool TrocoEmCartao = false;
    QString PerfilRequisitos;
    QString UFContribuinte;

private:
    QString fsVersao;
    TVOZaECFArquivo fsPrincipalExe;
};

// One fiscal printer the program is authorised for.
class TVOZaAACECF {
public:
    plat::Decimal ValorGT() const { return fsValorGT; }
    // Kept to the cent.
    void SetValorGT(const plat::Decimal& AValue);
    // The whole record in one line: NumeroSerie|CRO|ValorGT|DtHrAtualizado|CNI, the grand total with a
    // decimal comma and the digits it needs, the moment as yyyyMMddhhmmss (zeros for none).
    QString LinhaDados() const;
    // A line of fewer than four fields changes nothing; a field that is not a number (or not a
    // moment) reads as 0 (or none); without a fifth field CNI is 0. The grand total takes a comma
    // or a point for its decimals and is kept to the cent.
    void SetLinhaDados(const QString& AValue);

    QString NumeroSerie;
    int CRO = 0;
    QDateTime DtHrAtualizado;
    int CNI = 0;

private:
    plat::Decimal fsValorGT;
};

class TVOZaAACECFs : public TVOZaECFLista<TVOZaAACECF> {};

// The program's identification: its certification, the firm, the program, and the owned lists of
// authorised printers and other files, with the file that lists the authenticated ones.
class TVOZaECFIdentificacaoPAF {
public:
    TVOZaECFEmpresa* Empresa() { return &fsEmpresa; }
    const TVOZaECFEmpresa* Empresa() const { return &fsEmpresa; }
    TVOZaECFInfoPaf* Paf() { return &fsPaf; }
    const TVOZaECFInfoPaf* Paf() const { return &fsPaf; }
    TVOZaAACECFs* ECFsAutorizados() { return &fsECFsAutorizados; }
    const TVOZaAACECFs* ECFsAutorizados() const { return &fsECFsAutorizados; }
    TVOZaECFArquivos* OutrosArquivos() { return &fsOutrosArquivos; }
    const TVOZaECFArquivos* OutrosArquivos() const { return &fsOutrosArquivos; }
    TVOZaECFArquivo* ArquivoListaAutenticados() { return &fsArquivoListaAutenticados; }
    const TVOZaECFArquivo* ArquivoListaAutenticados() const { return &fsArquivoListaAutenticados; }

    QString NumeroLaudo;
    QDateTime DataLaudo;
    QString NumeroCredencimento;
    QString VersaoER;

private:
    TVOZaECFEmpresa fsEmpresa;
    TVOZaECFInfoPaf fsPaf;
    TVOZaAACECFs fsECFsAutorizados;
    TVOZaECFArquivos fsOutrosArquivos;
    TVOZaECFArquivo fsArquivoListaAutenticados;
};

// One DAV the program issued.
class TVOZaECFDAV {
public:
    void Assign(const TVOZaECFDAV& ADAV) { *this = ADAV; }

    QString Numero;
    QString Titulo;
    int COO_Dav = 0;    // the receipt counter of the DAV
    int COO_Cupom = 0;  // the fiscal receipt's
    QDateTime DtEmissao;
    plat::Decimal Valor;
};

class TVOZaECFDAVs : public TVOZaECFLista<TVOZaECFDAV> {
public:
    // By the issue day (yyyyMMdd) followed by the trimmed number, compared character by character
    // by code: upper and lower case differ, and "10" comes before "9".
    void Ordenar();
    plat::Decimal ValorTotalAcumulado() const;
};

// The identification the settings form's button prints to show the report: fixed sample values, a
// placeholder MD5 and placeholder serial numbers. It goes to a managerial report only, never into a
// file.
std::unique_ptr<TVOZaECFIdentificacaoPAF> IdentificacaoPAFDemonstracao();
