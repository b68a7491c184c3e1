#pragma once
// The answer to a taxpayer-registry query: the registry entries of a CNPJ, CPF or state
// registration in one state.
#include "vovColecao.h"

#include <vovLeitor.h>
#include <vovLeitorResposta.h>

#include <QDateTime>
#include <QString>

class TInfCadCollectionItem {
public:
    QString IE;
    // Padded with zeros to 14 (CNPJ) and 11 (CPF) digits when shorter; an empty one stays empty.
    QString CNPJ;
    QString CPF;
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    QDateTime dIniAtiv;
    QDateTime dUltSit;
    QDateTime dBaixa;
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    void Assign(const TInfCadCollectionItem& o) { *this = o; }
};
using TInfCadCollection = TvovColecao<TInfCadCollectionItem>;

class TRetConsCad {
public:
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QDateTime dhCons;
    int cUF = 0;
    // At least one entry after a successful reading. Assigning another list copies its entries.
    TInfCadCollection InfCad;

    bool LerXML();

private:
    bool m_lidoNaArvore = false;
};
