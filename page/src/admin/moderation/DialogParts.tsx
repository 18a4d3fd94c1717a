// Fields the moderation dialogs share: the reason, the duration choice, the button row.
import { localDateTimeValue, REASON_MAX, type BanType, type DurationForm, type DurationUnit } from "./moderationActions";
import { Button, fieldClass, TextField } from "../../core/widgets";
import "../admin.css";
import "./moderation.css";

export function ReasonField(props: { value: string; onChange: (value: string) => void; disabled: boolean }) {
  return (
    <label className="moderation-field">
      Reason (optional)
      <TextField
        look="admin"
        value={props.value}
        maxLength={REASON_MAX}
        placeholder="Enter a reason…"
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.target.value)}
      />
    </label>
  );
}

const UNIT_LABELS: Record<DurationUnit, string> = { hours: "Hours", days: "Days", weeks: "Weeks" };

export function DurationPicker(props: {
  heading: string;
  untilLabel: string;
  form: DurationForm;
  onChange: (form: DurationForm) => void;
  permanentAllowed: boolean;
  units: readonly DurationUnit[];
  /** The latest moment the date field offers, when the action has a longest duration. */
  latestMs: number | null;
  now: number;
  disabled: boolean;
}) {
  const { form, onChange } = props;
  const types: [BanType, string][] = [
    ...(props.permanentAllowed ? ([["permanent", "Permanent"]] as [BanType, string][]) : []),
    ["duration", "For a duration"],
    ["date", "Until date"],
  ];
  return (
    <div className="moderation-duration">
      <div>{props.heading}</div>
      <div className="moderation-choices" role="group" aria-label={props.heading}>
        {types.map(([type, label]) => (
          <Button
            size="wide"
            key={type}
            aria-pressed={form.banType === type}
            tone={form.banType === type ? "accent" : "plain"}
            disabled={props.disabled}
            onClick={() => onChange({ ...form, banType: type })}
          >
            {label}
          </Button>
        ))}
      </div>
      {form.banType === "duration" && (
        <div className="moderation-choices">
          <TextField
            look="admin"
            type="number"
            min={1}
            aria-label="Length"
            value={form.amount}
            disabled={props.disabled}
            onChange={(event) => onChange({ ...form, amount: event.target.value })}
            className="moderation-length"
          />
          <select
            aria-label="Unit"
            value={form.unit}
            disabled={props.disabled}
            onChange={(event) => onChange({ ...form, unit: event.target.value as DurationUnit })}
            className={fieldClass("admin")}
          >
            {props.units.map((unit) => (
              <option key={unit} value={unit}>
                {UNIT_LABELS[unit]}
              </option>
            ))}
          </select>
        </div>
      )}
      {form.banType === "date" && (
        <label className="moderation-until">
          {props.untilLabel}
          <TextField
            look="admin"
            type="datetime-local"
            value={form.until}
            min={localDateTimeValue(props.now + 60_000)}
            max={props.latestMs === null ? undefined : localDateTimeValue(props.latestMs)}
            disabled={props.disabled}
            onChange={(event) => onChange({ ...form, until: event.target.value })}
          />
        </label>
      )}
    </div>
  );
}

export function DialogText(props: { children: string }) {
  return <div className="muted-text">{props.children}</div>;
}
