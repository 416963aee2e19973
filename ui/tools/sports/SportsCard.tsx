import type { ReactNode } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { openWebAddress } from "../media/links.ts";
import { Picture } from "../media/Picture.tsx";
import { useLookup } from "../media/useLookup.ts";
import { lookUpSports } from "./sportsLookup.ts";
import type { League, Match, Player, Team } from "./sportsRecords.ts";
import {
  athleteEmoji,
  groupedNumber,
  initials,
  sportEmoji,
} from "./sportsText.ts";
import { sportsMemo, sportsSearch } from "./sportsWindow.ts";

type Translate = (key: TextKey) => string;

const open = (address: string) =>
  void openWebAddress(address, { failure: { key: "tool_sports_open_failed" } });

function Tile({ emoji, text }: { emoji: string; text: string }) {
  return (
    <div
      aria-hidden="true"
      className="flex h-20 w-20 shrink-0 flex-col items-center justify-center rounded-xl bg-indigo-100 font-bold text-indigo-900 dark:bg-indigo-950 dark:text-indigo-100"
    >
      <span className="text-2xl">{emoji}</span>
      <span className="text-sm">{text}</span>
    </div>
  );
}

function Fact({
  label,
  children,
  t,
}: {
  label: string;
  children: ReactNode;
  t: Translate;
}) {
  return (
    <div className="rounded-lg bg-slate-100 p-2 dark:bg-slate-800">
      <dt className="text-xs text-slate-500 dark:text-slate-400">{label}</dt>
      <dd className="font-semibold">{children || t("tool_sports_na")}</dd>
    </div>
  );
}

function LinkButton({ label, address }: { label: string; address: string }) {
  if (address.trim() === "") return null;
  return (
    <button
      type="button"
      className="btn-secondary"
      onClick={() => open(address)}
    >
      {label}
    </button>
  );
}

function Overview({ title, text }: { title: string; text: string }) {
  if (text === "") return null;
  return (
    <section>
      <h5 className="font-semibold">{title}</h5>
      <p className="line-clamp-6 whitespace-pre-line text-sm">{text}</p>
    </section>
  );
}

function TeamView({
  team,
  locale,
  t,
}: {
  team: Team;
  locale: string;
  t: Translate;
}) {
  const shortName = team.strTeamShort || team.strTeam;
  return (
    <div className="space-y-3" data-sports-team>
      <div className="flex items-center gap-3">
        <Picture
          sources={[team.strTeamBadge, team.strTeamLogo, team.strTeamBanner]}
          alt={fill(t("tool_sports_badge"), { name: team.strTeam })}
          className="h-20 w-20 shrink-0 object-contain"
          fallback={
            <Tile
              emoji={sportEmoji(team.strSport)}
              text={shortName.slice(0, 3).toUpperCase()}
            />
          }
        />
        <div>
          <p className="text-xs font-semibold uppercase text-slate-500">
            {fill(t("tool_sports_team"), { sport: team.strSport })}
          </p>
          <h4 className="text-lg font-bold">
            {team.strTeam}
            {team.strTeamShort ? ` (${team.strTeamShort})` : ""}
          </h4>
          <p className="text-sm">{team.strLeague}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <Fact label={t("tool_sports_founded")} t={t}>
          {team.intFormedYear}
        </Fact>
        <Fact label={t("tool_sports_country")} t={t}>
          {team.strCountry}
        </Fact>
        <Fact label={t("tool_sports_stadium_venue")} t={t}>
          {[team.strStadium, team.strStadiumLocation]
            .filter(Boolean)
            .join(", ")}
          {team.intStadiumCapacity ? (
            <span className="block text-xs font-normal">
              {fill(t("tool_sports_capacity"), {
                count: groupedNumber(team.intStadiumCapacity, locale),
              })}
            </span>
          ) : null}
        </Fact>
      </dl>
      <Overview
        title={t("tool_sports_overview")}
        text={team.strDescriptionEN}
      />
      <div className="flex flex-wrap gap-2">
        <LinkButton
          label={t("tool_sports_website")}
          address={team.strWebsite}
        />
        <LinkButton label="YouTube" address={team.strYoutube} />
      </div>
    </div>
  );
}

function PlayerView({ player, t }: { player: Player; t: Translate }) {
  return (
    <div className="space-y-3" data-sports-player>
      <div className="flex items-center gap-3">
        <Picture
          sources={[player.strCutout, player.strThumb]}
          alt={player.strPlayer}
          className="h-20 w-20 shrink-0 rounded-xl object-cover"
          fallback={
            <Tile
              emoji={athleteEmoji(player.strSport)}
              text={initials(player.strPlayer)}
            />
          }
        />
        <div>
          <p className="text-xs font-semibold uppercase text-slate-500">
            {fill(t("tool_sports_athlete"), { sport: player.strSport })}
          </p>
          <p className="text-sm">{player.strPosition}</p>
          <h4 className="text-lg font-bold">{player.strPlayer}</h4>
          <p className="text-sm">{player.strTeam}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <Fact label={t("tool_sports_nationality")} t={t}>
          {player.strNationality}
        </Fact>
        <Fact label={t("tool_sports_date_of_birth")} t={t}>
          {player.dateBorn}
        </Fact>
        <Fact label={t("tool_sports_physical_profile")} t={t}>
          <span className="block">
            {fill(t("tool_sports_height"), {
              height: player.strHeight || t("tool_sports_na"),
            })}
          </span>
          <span className="block">
            {fill(t("tool_sports_weight"), {
              weight: player.strWeight || t("tool_sports_na"),
            })}
          </span>
        </Fact>
      </dl>
      <Overview
        title={t("tool_sports_biography")}
        text={player.strDescriptionEN}
      />
    </div>
  );
}

function LeagueView({ league, t }: { league: League; t: Translate }) {
  return (
    <div className="space-y-3" data-sports-league>
      <div className="flex items-center gap-3">
        <Picture
          sources={[league.strBadge, league.strLogo, league.strBanner]}
          alt={fill(t("tool_sports_badge"), { name: league.strLeague })}
          className="h-20 w-20 shrink-0 object-contain"
          fallback={
            <Tile
              emoji={sportEmoji(league.strSport)}
              text={initials(league.strLeague)}
            />
          }
        />
        <div>
          <p className="text-xs font-semibold uppercase text-slate-500">
            {fill(t("tool_sports_league"), { sport: league.strSport })}
          </p>
          <h4 className="text-lg font-bold">
            {league.strLeague}
            {league.strLeague2 ? ` (${league.strLeague2})` : ""}
          </h4>
          <p className="text-sm">{league.strCountry}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <Fact label={t("tool_sports_founded")} t={t}>
          {league.intFormedYear}
        </Fact>
        <Fact label={t("tool_sports_current_season")} t={t}>
          {league.strCurrentSeason}
        </Fact>
      </dl>
      <Overview
        title={t("tool_sports_overview")}
        text={league.strDescriptionEN}
      />
      <LinkButton
        label={t("tool_sports_official_website")}
        address={league.strWebsite}
      />
    </div>
  );
}

function MatchView({ match, t }: { match: Match; t: Translate }) {
  const scored = match.intHomeScore !== null && match.intAwayScore !== null;
  const live = match.strStatus === "Live";
  return (
    <div className="space-y-3" data-sports-match>
      <p className="text-center text-sm font-semibold">{match.strLeague}</p>
      <div className="grid grid-cols-3 items-center gap-2 text-center">
        <div>
          <span aria-label={t("tool_sports_home")}>🏟</span>
          <p className="font-bold">{match.strHomeTeam}</p>
        </div>
        <div>
          {scored ? (
            <>
              <p className="text-2xl font-bold tabular-nums">
                {match.intHomeScore} - {match.intAwayScore}
              </p>
              <p className={live ? "animate-pulse text-red-600" : ""}>
                {live ? t("tool_sports_live") : t("tool_sports_full_time")}
              </p>
            </>
          ) : (
            <>
              <p className="text-2xl font-bold">VS</p>
              <p className="text-sm">{match.strStatus}</p>
            </>
          )}
        </div>
        <div>
          <span aria-label={t("tool_sports_away")}>✈</span>
          <p className="font-bold">{match.strAwayTeam}</p>
        </div>
      </div>
      <p className="text-sm">
        {fill(t("tool_sports_match_date"), {
          date: match.dateEvent || t("tool_sports_tba"),
          time: match.strTime || t("tool_sports_tba"),
        })}
      </p>
      <p className="text-sm">
        {fill(t("tool_sports_venue"), {
          venue: match.strVenue || t("tool_sports_tba"),
        })}
      </p>
      <LinkButton
        label={t("tool_sports_highlights")}
        address={match.strVideo}
      />
    </div>
  );
}

/** The sports card: the team, player, league or match the prompt names. */
export default function SportsCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const result = useLookup(sportsMemo, prompt, (attempt) =>
    lookUpSports(prompt, { search: sportsSearch, attempt }),
  );
  if (!result)
    return (
      <p role="status" className="text-sm text-slate-500" data-sports-loading>
        {t("tool_loading_sports")}
      </p>
    );
  if (result.type === "not_found")
    return (
      <div className="space-y-2 text-center" data-sports-result="not_found">
        <p aria-hidden="true" className="text-4xl">
          🚫
        </p>
        <p className="font-bold">{t("tool_sports_not_found")}</p>
        <p className="text-sm">{t("tool_sports_not_found_text")}</p>
      </div>
    );
  return (
    <div className="space-y-3" data-sports-result={result.type}>
      <p className="text-xs font-semibold text-indigo-700 dark:text-indigo-300">
        {fill(t("tool_sports_resolved"), { label: result.label })}
      </p>
      {result.type === "team" ? (
        <TeamView team={result.team} locale={language} t={t} />
      ) : null}
      {result.type === "player" ? (
        <PlayerView player={result.player} t={t} />
      ) : null}
      {result.type === "league" ? (
        <LeagueView league={result.league} t={t} />
      ) : null}
      {result.type === "match" ? (
        <MatchView match={result.match} t={t} />
      ) : null}
    </div>
  );
}
