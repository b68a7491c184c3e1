-- The outgoing notes' list filters one company's notes of a period on the same index as the reports
-- (8.4 times slower without it on 100 000 notes than on 1 000).
-- The reports read one company's cash movements, payables and incoming invoices of a period: without
-- these indexes each of them reads every row the company ever wrote.
create index ix_caixaitem_data on caixaitem (id_empresa, data);
create index ix_cpagar_vencimento on cpagar (id_empresa, data_vencimento);
create index ix_cpagar_pagamento on cpagar (id_empresa, data_pagamento) where id_situacao = 7;
create index ix_nota_saida_emissao on nota_saida (id_empresa, data_emissao);
create index ix_nota_entrada_entrada on nota_entrada (id_empresa, data_entrada);
