#pragma once
// The words every fiscal-printer unit shares: the printer's states with their display texts, the
// other enumerations of the driver contract and the exceptions of the driver layer. Small on
// purpose: the component, the drivers, the route and the screens include it without the driver.
#include <Abortar.h>

#include <QString>

#include <initializer_list>

// The printer's state as the driver last determined it (ordinals 0..9).
enum TVOZaECFEstado : int {
    estNaoInicializada, estDesconhecido, estLivre, estVenda, estPagamento, estRelatorio, estBloqueada, estRequerZ,
    estRequerX, estNaoFiscal
};
// What the screens show of a state: "Não Inicializada" … "Nao Fiscal".
QString TextoEstadoECF(TVOZaECFEstado e);
// The enumeration name itself ("estPagamento"), as the driver layer's messages write a state.
QString NomeEstadoECF(TVOZaECFEstado e);

// The waiting window's state while a procedure runs under it.
enum TVOZaFormMsgEstado : int { fmsNenhum, fmsProcessando, fmsConcluido, fmsAbortado };

enum TVOZaECFCHQEstado : int { chqIdle, chqPosicione, chqImprimindo, chqFimImpressao, chqRetire, chqAutenticacao };

enum TVOZaECFTipoDocumento : int {
    docRZ, docLX, docCF, docCFBP, docCupomAdicional, docCFCancelamento, docCCD, docAdicionalCCD, docSegViaCCD,
    docReimpressaoCCD, docEstornoCCD, docCNF, docCNFCancelamento, docSangria, docSuprimento, docEstornoPagto, docRG,
    docLMF, docTodos, docNenhum
};

// A set of document kinds (one bit per kind).
class TVOZaECFTipoDocumentoSet {
public:
    TVOZaECFTipoDocumentoSet() = default;
    TVOZaECFTipoDocumentoSet(std::initializer_list<TVOZaECFTipoDocumento> tipos)
    {
        for (TVOZaECFTipoDocumento t : tipos)
            m_bits |= bit(t);
    }
    bool Contem(TVOZaECFTipoDocumento t) const { return (m_bits & bit(t)) != 0; }
    void Incluir(TVOZaECFTipoDocumento t) { m_bits |= bit(t); }
    void Excluir(TVOZaECFTipoDocumento t) { m_bits &= ~bit(t); }
    bool Vazio() const { return m_bits == 0; }
    friend bool operator==(TVOZaECFTipoDocumentoSet a, TVOZaECFTipoDocumentoSet b) { return a.m_bits == b.m_bits; }

private:
    static unsigned bit(TVOZaECFTipoDocumento t) { return 1u << unsigned(t); }
    unsigned m_bits = 0;
};

enum TVOZaECFTipoBilhete : int {
    tbRodIntermun, tbFerIntermun, tbAquIntermun, tbRodInterest, tbFerInterest, tbAquInterest, tbRodInternac,
    tbFerInternac, tbAquInternac
};

enum TVOZaECFFinalizaArqMFD : int { finMF, finMFD, finTDM, finRZ, finRFD, finNFP, finNFPTDM, finSintegra, finSPED };
enum TVOZaECFTipoContador : int { tpcCOO, tpcCRZ };
enum TVOZaECFTipoDownloadMFD : int { tdmfdTotal, tdmfdData, tdmfdCOO };
enum TVOZaAlinhamento : int { alDireita, alEsquerda, alCentro };

// Bad arguments, a wrong owner, settings, values not found; parent of the others.
class EVOZaECFErro : public plat::Erro {
public:
    using plat::Erro::Erro;
};
// An operation the printer, its state or the driver does not allow.
class EVOZaECFCMDInvalido : public EVOZaECFErro {
public:
    using EVOZaECFErro::EVOZaECFErro;
};
// The printer does not take or does not answer a command, or is off line.
class EVOZaECFSemResposta : public EVOZaECFErro {
public:
    using EVOZaECFErro::EVOZaECFErro;
};
// "FIM DE PAPEL".
class EVOZaECFSemPapel : public EVOZaECFErro {
public:
    using EVOZaECFErro::EVOZaECFErro;
};
// No complete reply within the time-out.
class EVOZaECFTimeOut : public EVOZaECFErro {
public:
    using EVOZaECFErro::EVOZaECFErro;
};
// The component or its port is not active.
class EVOZaECFNaoInicializado : public EVOZaECFErro {
public:
    using EVOZaECFErro::EVOZaECFErro;
};
// A command while the previous one still waits for its reply.
class EVOZaECFOcupado : public EVOZaECFErro {
public:
    using EVOZaECFErro::EVOZaECFErro;
};
