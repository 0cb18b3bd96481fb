#!/usr/bin/env bash
# Draws every screen of the game's UI through the engine (layoutshot) into OUTDIR:
# the menu, a run's HUD, the pause panel and each dialog over what lies beneath it.
#   tools/uiart/shots.sh BUILD_DIR OUTDIR      (BUILD_DIR holds assets/ and layoutshot)
set -euo pipefail
build=${1:?usage: shots.sh BUILD_DIR OUTDIR}
out=${2:?usage: shots.sh BUILD_DIR OUTDIR}
mkdir -p "$out"
shot() { "$build/tools/uiart/layoutshot" "$build/assets" "$out/$1.png" "${@:2}"; }
run=(GameLayer.csb atlasLabel_juli=128 atlasLabel_coin=2350 atlasLabel_juli_max=342)

shot loading LoadingLayer.csb loadingBar_load%60
shot menu MainLayer.csb
shot about MainLayer.csb +panel_about
shot run "${run[@]}" +img_combo atlasLabel_combo=40 img_level@badge_level.png
shot pause "${run[@]}" +panel_pause
shot pause_props "${run[@]}" +panel_pause img_teach@img_bigGift.png
shot dead "${run[@]}" DeadLayer.csb LoadingBar_count%62 Image_count@num_2.png
shot revive_offer "${run[@]}" NewRecordLayer.csb
shot result "${run[@]}" NewRecordLayer2.csb AtlasLabel_now=128 AtlasLabel_record=342
shot result_new "${run[@]}" NewRecordLayer2.csb AtlasLabel_now=400 AtlasLabel_record=400 \
  Image_title@text_new.png
shot shop_before_run "${run[@]}" ShopLayer.csb atlasLabel_coin=2350 AtlasLabel_record=342
shot shop_in_run "${run[@]}" ShopLayer.csb -Image_bg -btn_start -Button_lottery -Image_record \
  -panel_prop +panel_item atlasLabel_coin=2350
shot gift_daily MainLayer.csb GiftLayer.csb +panel_gift
shot gift_revive "${run[@]}" GiftLayer.csb +panel_gift +Button_play img_gift_title@img_gift_title_5.png \
  img_content@img_gift_content_5.png img_tip@img/tip_2.png
shot tip_coins "${run[@]}" ShopLayer.csb TipLayer.csb +Image_text_1
shot tip_reward "${run[@]}" ShopLayer.csb TipLayer.csb +Image_text_2 AtlasLabel_gold=200
shot tip_revive "${run[@]}" TipLayer.csb +Image_text_3
shot notice MainLayer.csb NoticeLayer.csb
shot notice_gift MainLayer.csb NoticeLayer.csb -Image_notice -Button_know +Image_gift +Button_ok \
  +Button_close +Text_tip
shot tian "${run[@]}" TianLayer.csb
echo "shots.sh: $(ls "$out" | wc -l) screens in $out"
