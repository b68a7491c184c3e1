#pragma once
// The tax authority's rejection rules that can be checked before a note is sent, with the
// authority's own codes and wording. Reads the model only; every rule runs, none raises, and a
// missing group reads as its empty values.
#include "vovNFe.h"

#include <QDateTime>
#include <QStringList>

class TvovRegrasNegociosNFe {
public:
    // The three settings of the component that owns the note, the moment the check starts and the
    // verdict of the note's own access-key composition check (rule 502).
    TvovRegrasNegociosNFe(const TNFe& nfe, int ufCodigo, TvovTipoAmbiente ambiente, TvovTipoEmissao formaEmissao,
                          const QDateTime& inicio, bool chaveConfereComCampos);

    // The messages of the failing rules, in the order the rules ran; empty when none failed.
    QStringList Validar();

    // "Erro(s) nas Regras de negócios da nota: " and the number, then every message, each line
    // ending in CR LF; empty for no message.
    static QString Texto(int nNF, const QStringList& erros);

private:
    void Geral();
    // The pickup's or the delivery's place: abroad, its municipality's digit, its state.
    struct MensagensLocal {
        const char* exterior;
        const char* digito;
        const char* uf;
    };
    void Local(const TLocal& local, const MensagensLocal& mensagens);
    void NFCe();
    void NFe();
    void Autorizados();
    void Itens();
    void Item(const TDetCollectionItem& det);
    void Totais();
    void Pagamentos();

    void Falha(bool condicao, const char* mensagem);
    void FalhaItem(bool condicao, const TDetCollectionItem& det, const char* mensagem);

    const TNFe& m_nfe;
    int m_ufCodigo;
    TvovTipoAmbiente m_ambiente;
    TvovTipoEmissao m_formaEmissao;
    // The authority's reception moment: the start plus five minutes.
    QDateTime m_recebimento;
    bool m_chaveConfere;
    QStringList m_erros;

    // A version-4 item consumed in another state than the issuer's (an interstate fuel sale).
    bool m_combustivelOutraUF = false;
    bool m_faturamentoDireto = false;
    bool m_importacao = false;
    struct Somas {
        plat::Decimal vTotTrib, vBC, vICMS, vICMSDeson, vBCST, vICMSST, vProd, vFrete, vSeg, vDesc, vOutro, vII, vIPI,
            vPIS, vCOFINS, vISSQNBase, vFCP, vFCPST, vFCPSTRet, vIPIDevol;
    } m_somas;
};
