alter table configuracao2 add naoimprimirimportacaodelivery boolean default false;
