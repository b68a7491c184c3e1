-- Two terminals typing an outgoing NF-e at once propose the same number: the second save must find
-- it taken instead of storing a second note of that number in the series.
create unique index ux_nota_saida_numero on nota_saida (id_empresa, serie, numero);
