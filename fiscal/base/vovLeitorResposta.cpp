/*
 * Sends a reading's requests to the tree when m_arvore is set, and otherwise to m_leitor's text.
 * Extrai and Documento move the current group, and the field and attribute calls after them read
 * from it, so their order matters. That place is kept in the tree or in TLeitor, not here: two
 * objects on one tree share it. ForaDoAlcance must reach the Ler that started the reading, which
 * then runs it again on the text.
 */
#include "vovLeitorResposta.h"

TLeitorResposta::TLeitorResposta(TLeitor& leitor, TLeitorArvore* arvore, int raiz) : m_leitor(leitor), m_arvore(arvore), m_raiz(raiz)
{
    if (!m_arvore)
        return;
    // A reading starts as a TLeitor does: its levels empty, its group the text it was given (or
    // none). A group set to anything else is read on the text.
    if (!leitor.Grupo.isEmpty() && leitor.Grupo != leitor.Arquivo)
        throw TLeitorArvore::ForaDoAlcance();
    // Its `ultimo` entries keep their defaults, so Restaurar also drops the last groups found by
    // an earlier reading of the same tree.
    TLeitorArvore::Estado inicio;
    std::fill(std::begin(inicio.nivel), std::end(inicio.nivel), TLeitorArvore::kVazio);
    inicio.nivel[0] = raiz;
    inicio.grupo = leitor.Grupo.isEmpty() ? TLeitorArvore::kVazio : raiz;
    m_arvore->Restaurar(inicio);
}

void TLeitorResposta::Documento()
{
    if (m_arvore)
        m_arvore->DefinirGrupo(m_raiz);
    else
        m_leitor.Grupo = m_leitor.Arquivo;
}

bool TLeitorResposta::Extrai(int nivel, const QString& tag, int item)
{
    if (!m_arvore)
        return !m_leitor.rExtrai(nivel, tag, QString(), item).isEmpty();
    if (!m_arvore->rExtrai(nivel, tag, item))
        return false;
    // TLeitor finds this group, and only it, when the name's tags line up with the elements.
    if (!m_arvore->Alinhado(m_arvore->Grupo()))
        throw TLeitorArvore::ForaDoAlcance();
    return true;
}

QString TLeitorResposta::Grupo() const
{
    if (!m_arvore)
        return m_leitor.Grupo;
    const int grupo = m_arvore->Grupo();
    if (grupo == TLeitorArvore::kVazio)
        return QString();
    // The whole document has no element index to cut a piece by, so the text comes from Arquivo.
    if (grupo == TLeitorArvore::kDocumento)
        return m_leitor.Arquivo;
    return m_arvore->TextoDoElemento(grupo);
}

QVariant TLeitorResposta::Campo(TvovTipoCampo tipo, const QString& tag)
{
    return m_arvore ? m_arvore->rCampo(tipo, tag) : m_leitor.rCampo(tipo, tag);
}

QString TLeitorResposta::Str(const QString& tag) { return Campo(tcStr, tag).toString(); }

int TLeitorResposta::Int(const QString& tag)
{
    // An empty field makes Campo give -1, which Inteiro turns into 0.
    return m_arvore ? m_arvore->Inteiro(m_arvore->Campo(tcInt, tag)) : m_leitor.rCampo(tcInt, tag).toInt();
}

QDateTime TLeitorResposta::DatHor(const QString& tag) { return Campo(tcDatHor, tag).toDateTime(); }

plat::Decimal TLeitorResposta::Dec(const QString& tag)
{
    return m_arvore ? m_arvore->Numero(m_arvore->Campo(tcDe2, tag)) : m_leitor.rCampo(tcDe2, tag).value<plat::Decimal>();
}

QString TLeitorResposta::CNPJCPF() { return m_arvore ? m_arvore->rCampoCNPJCPF() : m_leitor.rCampoCNPJCPF(); }

QString TLeitorResposta::Atributo(const QString& atributo, const QString& tag)
{
    return m_arvore ? m_arvore->rAtributoDoTexto(atributo, tag) : m_leitor.rAtributo(atributo, tag);
}

// Without a tree the 0 means not counted, not absent.
int TLeitorResposta::Quantos(const QString& nome) const { return m_arvore ? int(m_arvore->Elementos(nome).size()) : 0; }

bool TLeitorResposta::SoComEsseNome(const QString& nome) const
{
    if (!m_arvore)
        return true;
    int comPrefixo = 0;
    // PrimeiroComPrefixo gives Quantos() when none is left, which ends the loop.
    for (int i = m_arvore->PrimeiroComPrefixo(nome); i < m_arvore->Quantos(); i = m_arvore->PrimeiroComPrefixo(nome, i + 1))
        ++comPrefixo;
    // With elements "inf", "infProt" and "inf", asking for "inf" compares 3 with 2 and gives
    // false.
    return comPrefixo == Quantos(nome);
}
