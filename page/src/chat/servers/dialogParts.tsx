// The text field of the server and channel dialogs: the kit's field across the dialog's width.
import { TextField, type TextFieldProps } from "../../core/widgets/TextField";
import "./servers.css";

export function DialogField({ className, ...rest }: TextFieldProps) {
  return <TextField {...rest} className={className ? `dialog-field ${className}` : "dialog-field"} />;
}
